// Finding the next match of a record and changing matches through the editing operations.
#include "editor/find/find_change.h"

#include "editor/core/editing.h"
#include "editor/core/editor.h"
#include "editor/core/line_model.h"
#include "editor/core/memory_regions.h"
#include "editor/find/find_engine.h"

#include <algorithm>
#include <limits>
#include <string>

namespace quillet {

namespace {

bool hasHighlight(const TextBuffer& b) {
    return b.selectionActive && b.selectionStart != b.selectionEnd;
}

// Deletes the highlighted block and inserts the change text in its place. `changed` tells
// whether a block was deleted; `at` is where it began.
platform::ReturnCode replaceBlock(Editor& ed, std::string_view changeText, bool& changed,
                                  Offset& at) {
    TextBuffer& b = ed.buf();
    Block block = selectedBlock(ed);
    if (block.lo != block.hi && !changeText.empty()) {
        // Room for the result before the block goes, so a change the memory cannot hold
        // leaves the text as it was instead of half done.
        std::uint64_t result = b.length - (block.hi - block.lo) + bufferSizeOf(changeText);
        platform::ReturnCode rc =
            ensureCommitted(ed, ed.textRegion(ed.current), result, b.committed);
        if (rc != platform::rc::NoError) return rc;
    }
    changed = deleteSelection(ed);
    at = b.cursor;
    // A block still highlighted was kept because the undo store could not take it.
    if (!changed && hasHighlight(b)) return platform::rc::NotEnoughMemory;
    if (!changed || changeText.empty()) return platform::rc::NoError;
    return insertText(ed, 1, changeText);
}

} // namespace

void positionForSearch(Editor& ed, bool backwards) {
    EditorLock::Guard guard(ed.lock);
    TextBuffer& b = ed.buf();
    if (!hasHighlight(b)) return;
    moveCursorTo(ed, backwards ? std::min(b.selectionStart, b.selectionEnd)
                               : std::max(b.selectionStart, b.selectionEnd));
    b.wantedColumn = b.column;
}

bool findNext(Editor& ed, const FindRecord& record) {
    EditorLock::Guard guard(ed.lock);
    std::string_view find = findTextOf(record);
    positionForSearch(ed, record.backwards != 0);
    Offset from = ed.buf().cursor;
    return record.backwards ? findBackward(ed, from, find.data(), find.size(), record.caseSensitive)
                            : findForward(ed, from, find.data(), find.size(), record.caseSensitive);
}

platform::ReturnCode changeSelection(Editor& ed, std::string_view changeText) {
    EditorLock::Guard guard(ed.lock);
    bool changed = false;
    Offset at = 0;
    return replaceBlock(ed, changeText, changed, at);
}

platform::ReturnCode changeAll(Editor& ed, const FindRecord& record) {
    ChangeAllRun run(ed, record);
    while (run.slice(std::numeric_limits<int>::max())) {
    }
    run.finish();
    return run.result();
}

ChangeAllRun::ChangeAllRun(Editor& ed, const FindRecord& record)
    : ed_(ed), find_(findTextOf(record)), change_(changeTextOf(record)),
      backwards_(record.backwards != 0), caseSensitive_(record.caseSensitive != 0) {
    // Other threads (a second Find dialog, the window) may be moving the cursor meanwhile.
    EditorLock::Guard guard(ed.lock);
    buffer_ = ed.current;
    start_ = ed.buf().cursor;
    reached_ = start_;
    // Nothing to find: the run is over before it starts and leaves the buffer alone.
    done_ = find_.empty();
}

ChangeAllRun::~ChangeAllRun() = default;

bool ChangeAllRun::slice(int maxSteps) {
    if (done_) return false;
    EditorLock::Guard guard(ed_.lock);
    if (ed_.current != buffer_) {
        done_ = true;
        return false;
    }
    for (int i = 0; i < maxSteps && !done_; ++i)
        done_ = !step();
    return !done_;
}

void ChangeAllRun::finish() {
    done_ = true;
    EditorLock::Guard guard(ed_.lock);
    if (ed_.current == buffer_) ed_.buf().selectionActive = 0;
}

// Replaces the highlighted block (the match found by the step before, or the block highlighted
// at the start), then searches on; false when nothing is left to do.
bool ChangeAllRun::step() {
    positionForSearch(ed_, backwards_);
    bool changed = false;
    Offset at = 0;
    rc_ = replaceBlock(ed_, change_, changed, at);
    if (rc_ != platform::rc::NoError) return false;
    if (changed) ++changes_;
    const Offset cursor = ed_.buf().cursor;
    reached_ = cursor;
    if (!backwards_)
        return findForward(ed_, cursor, find_.data(), find_.size(), caseSensitive_);
    if (changed) {
        // Only matches that end before the change: the inserted text (which may itself end with
        // the find text) is never searched again, and the starts keep falling.
        return at + 1 >= find_.size() &&
               findBackward(ed_, static_cast<Offset>(at + 1 - find_.size()), find_.data(),
                            find_.size(), caseSensitive_);
    }
    return findBackward(ed_, cursor, find_.data(), find_.size(), caseSensitive_);
}

int ChangeAllRun::percent() const {
    if (done_) return 100;
    EditorLock::Guard guard(ed_.lock);
    const Offset length = ed_.buf().length;
    if (!backwards_) {
        // The text behind the start grows and shrinks with the changes: measure against the
        // length now.
        const Offset span = length > start_ ? length - start_ : 0;
        const Offset done = reached_ > start_ ? reached_ - start_ : 0;
        return span == 0 ? 100 : static_cast<int>(std::min<std::uint64_t>(100, done * 100ull / span));
    }
    // Backwards the text before the cursor is untouched: the start offset still measures it.
    const Offset done = start_ > reached_ ? start_ - reached_ : 0;
    return start_ == 0 ? 100 : static_cast<int>(std::min<std::uint64_t>(100, done * 100ull / start_));
}

} // namespace quillet

// Finding the next match of a record and changing matches through the editing operations.
#include "editor/find/find_change.h"

#include "editor/core/editing.h"
#include "editor/core/editor.h"
#include "editor/core/line_model.h"
#include "editor/core/memory_regions.h"
#include "editor/find/find_engine.h"

#include <algorithm>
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
    EditorLock::Guard guard(ed.lock);
    const std::string find(findTextOf(record));
    const std::string change(changeTextOf(record));
    const bool backwards = record.backwards != 0;
    const bool caseSensitive = record.caseSensitive != 0;
    if (find.empty()) return platform::rc::NoError;
    platform::ReturnCode rc = platform::rc::NoError;
    for (;;) {
        positionForSearch(ed, backwards);
        bool changed = false;
        Offset at = 0;
        rc = replaceBlock(ed, change, changed, at);
        if (rc != platform::rc::NoError) break;
        bool found;
        if (!backwards) {
            found = findForward(ed, ed.buf().cursor, find.data(), find.size(), caseSensitive);
        } else if (changed) {
            // Only matches that end before the change: the inserted text (which may itself
            // end with the find text) is never searched again, and the starts keep falling.
            found =
                at + 1 >= find.size() && findBackward(ed, static_cast<Offset>(at + 1 - find.size()),
                                                      find.data(), find.size(), caseSensitive);
        } else {
            found = findBackward(ed, ed.buf().cursor, find.data(), find.size(), caseSensitive);
        }
        if (!found) break;
    }
    ed.buf().selectionActive = 0;
    return rc;
}

} // namespace quillet

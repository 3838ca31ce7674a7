// The check walk and the add walk: batches of words under the editor lock, reports in between.
#include "editor/spell/spell_walks.h"

#include "editor/core/editing.h"
#include "editor/core/editor.h"
#include "editor/core/line_model.h"
#include "editor/core/scroll_state.h"
#include "editor/spell/words.h"

#include <algorithm>
#include <vector>

namespace quillet::spell {

namespace {

// Words looked at per hold of the editor lock: the window never waits long for it.
constexpr int kBatchWords = 4096;

// Buffer offsets; end is clamped to the buffer's last offset.
struct Range {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

// The highlighted block, else the whole text or the cursor to its end (lock held).
Range takeRange(Editor& ed, bool fromTop) {
    const TextBuffer& b = ed.buf();
    const Offset last = b.length > 0 ? b.length - 1 : 0;
    const Block block = selectedBlock(ed);
    // A block with lo == hi is no block; an empty buffer gives the range 0 to 0.
    if (block.lo != block.hi) return {block.lo, std::min(block.hi, last)};
    return {fromTop ? 0 : std::min(b.cursor, last), last};
}

int percentOf(std::uint32_t done, const Range& r) {
    // An empty range counts as done. The 64-bit product keeps large offsets from overflowing:
    // start 100, end 300, done 150 gives 50 * 100 / 200 = 25.
    if (r.end <= r.start) return 100;
    return static_cast<int>(std::uint64_t(std::min(done, r.end) - r.start) * 100 /
                            (r.end - r.start));
}

} // namespace

SpellWalk::~SpellWalk() {
    // The derived walks stop and wait first themselves, since their run() reads their own members.
    stop();
    wait();
}

void SpellWalk::wait() {
    if (thread_.joinable()) thread_.join();
}

bool SpellWalk::launch(std::function<void()> body) {
    // running_ is set before the thread starts, so a second launch is refused at once; wait()
    // joins a finished earlier thread, as assigning over a joinable std::thread ends the program.
    // The flags clear after body returns, so the view's last call comes before running() turns
    // false.
    if (running_) return false;
    wait();
    stop_ = false;
    running_ = true;
    ed_.spellRunning = true;
    thread_ = std::thread([this, body = std::move(body)] {
        body();
        ed_.spellRunning = false;
        running_ = false;
    });
    return true;
}

bool SpellCheck::start(CheckView& view, bool fromTop) {
    if (running()) return false;
    wait();
    {
        EditorLock::Guard guard(ed_.lock);
        // After a stop at an unknown word the old range and scan_ (just past that word) are kept,
        // so Go goes on from there.
        if (!atWord_) {
            const Range r = takeRange(ed_, fromTop);
            start_ = r.start;
            end_ = r.end;
            scan_ = r.start;
        }
        atWord_ = false;
    }
    return launch([this, &view] { run(view); });
}

platform::ReturnCode SpellCheck::change(std::string_view text) {
    EditorLock::Guard guard(ed_.lock);
    TextBuffer& b = ed_.buf();
    const Offset before = b.length;
    const platform::ReturnCode code = insertText(ed_, 1, text);
    if (code != platform::rc::NoError) return code;
    // The range keeps its end in the text: it moves with the length of the change.
    const std::int64_t moved = std::int64_t(b.length) - before;
    // Example: end_ 500 with "colour" changed to "color" moves the end to 499; taking at least the
    // cursor keeps the end from falling before the new text.
    end_ = static_cast<std::uint32_t>(std::max<std::int64_t>(b.cursor, std::int64_t(end_) + moved));
    scan_ = b.cursor;
    return code;
}

void SpellCheck::run(CheckView& view) {
    int shown = -1;
    while (true) {
        // Checked between batches, with the lock free, so a stop or Escape takes effect within one
        // batch.
        if (told() || !dict_.loaded()) {
            view.stopped();
            return;
        }
        bool unknown = false, atEnd = false;
        {
            EditorLock::Guard guard(ed_.lock);
            TextBuffer& b = ed_.buf();
            // The window may edit between batches, so the end is clamped to the current length
            // each time.
            end_ = std::min<std::uint32_t>(end_, b.length > 0 ? b.length - 1 : 0);
            if (scan_ >= end_) {
                atEnd = true;
            } else {
                const char* text = b.text.over(scan_, end_);
                for (int n = 0; n < kBatchWords; ++n) {
                    const WordSpan w = findWord(text, scan_, end_);
                    if (w.start == w.end) {
                        scan_ = end_;
                        atEnd = true;
                        break;
                    }
                    scan_ = w.end;
                    const std::string_view word(text + w.start, w.end - w.start);
                    // Known words are passed by; the first unknown one is highlighted, the cursor
                    // put at its end and its line shown, all under the same lock.
                    if (dict_.lookup(word)) continue;
                    word_.assign(word);
                    b.selectionStart = w.start;
                    b.selectionEnd = w.end;
                    b.selectionActive = 1;
                    moveCursorTo(ed_, w.end);
                    ensureLineVisible(ed_, b.cursorLine);
                    unknown = true;
                    break;
                }
            }
        }
        const int percent = percentOf(scan_, {start_, end_});
        // The view hears only changes of the whole percent, outside the lock.
        if (percent != shown) view.progress(shown = percent);
        if (unknown) {
            // Set before the view is told, so the dialog already sees stoppedAtWord().
            atWord_ = true;
            view.unknownWord(word_);
            return;
        }
        if (atEnd) {
            view.endOfRange();
            return;
        }
    }
}

bool AddWords::start(AddView& view) {
    if (running()) return false;
    wait();
    result_ = {};
    return launch([this, &view] { run(view); });
}

void AddWords::run(AddView& view) {
    std::vector<std::string> words;
    Range range;
    {
        EditorLock::Guard guard(ed_.lock);
        range = takeRange(ed_, true);
    }
    std::uint32_t scan = range.start;
    int shown = -1;
    bool atEnd = false;
    // The first compaction waits for 2^20 (1,048,576) gathered words.
    std::size_t compactAt = 1u << 20;
    while (!atEnd) {
        if (told()) {
            result_.stopped = true;
            break;
        }
        {
            EditorLock::Guard guard(ed_.lock);
            TextBuffer& b = ed_.buf();
            range.end = std::min<std::uint32_t>(range.end, b.length > 0 ? b.length - 1 : 0);
            const char* text = scan < range.end ? b.text.over(scan, range.end) : nullptr;
            for (int n = 0; n < kBatchWords && !atEnd; ++n) {
                const WordSpan w =
                    text ? findWord(text, scan, range.end) : WordSpan{range.end, range.end};
                if (w.start == w.end) {
                    scan = range.end;
                    atEnd = true;
                    break;
                }
                scan = w.end;
                // Longer words cannot be entries and are passed over.
                if (w.end - w.start <= kLongestWord)
                    words.push_back(lowerWord({text + w.start, w.end - w.start}));
            }
        }
        const int percent = percentOf(scan, range);
        if (percent != shown) view.progress(shown = percent);
        // Keep the gathered list short (a long text repeats its words); the next compaction
        // waits until the list has doubled, so the sorting stays in proportion to the text.
        if (words.size() > compactAt) {
            std::sort(words.begin(), words.end());
            words.erase(std::unique(words.begin(), words.end()), words.end());
            // Example: 1,048,577 words compacting to 300,000 leave the mark at 1,048,576;
            // compacting to 700,000 raises it to 1,400,000.
            compactAt = std::max(compactAt, 2 * words.size());
        }
    }
    // std::string's operator< compares as unsigned char, the order wordBefore uses, and unique
    // drops repeats, so the list meets addSorted's strict order. The merge runs after a stop too.
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    result_.rc = dict_.addSorted(words, &result_.added);
    // The highlight goes only when the walk reached the end of its range.
    if (atEnd) {
        EditorLock::Guard guard(ed_.lock);
        ed_.buf().selectionActive = 0;
    }
    view.finished();
}

std::string firstWordOfText(Editor& ed) {
    // The whole search runs under the editor lock; words too long for an entry are skipped, and
    // the first that fits is returned lowered.
    EditorLock::Guard guard(ed.lock);
    const Range r = takeRange(ed, true);
    if (r.start >= r.end) return {};
    const char* text = ed.buf().text.over(r.start, r.end);
    for (std::uint32_t at = r.start; at < r.end;) {
        const WordSpan w = findWord(text, at, r.end);
        if (w.start == w.end) break;
        if (w.end - w.start <= kLongestWord) return lowerWord({text + w.start, w.end - w.start});
        at = w.end;
    }
    return {};
}

} // namespace quillet::spell

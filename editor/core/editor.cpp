// The editor's state: start-up of the regions and buffers, buffer reset, modification count, tabs.
#include "editor/core/editor.h"

#include "editor/core/memory_regions.h"
#include "editor/core/undo_recorder.h"

#include <algorithm>

namespace quillet {

// The largest private allocation is split seven ways, and the divide-then-multiply by the page
// size rounds each share down to a whole number of pages.
std::size_t editorRegionSize() {
    return static_cast<std::size_t>(platform::kMaxPrivateMemory / 7 / platform::kPageSize *
                                    platform::kPageSize);
}

EditorUi& Editor::window() {
    static SilentUi silent;
    return ui ? *ui : silent;
}

platform::ReturnCode initializeEditor(Editor& ed, std::size_t regionSize) {
    ed.regionSize = regionSize;
    for (auto& region : ed.regions) {
        platform::ReturnCode rc = region.reserve(regionSize);
        // After the first refused reservation, every region is released and both buffers go back
        // to their defaults, so no buffer keeps a pointer into a released region.
        if (rc != platform::rc::NoError) {
            for (auto& r : ed.regions)
                r.release();
            for (auto& b : ed.buffers)
                b = TextBuffer{};
            fatalAllocateFailure(ed, rc);
            return rc;
        }
    }
    // Each text buffer points at its own region's base and commits one page there. Because
    // committed is then nonzero, emptyBuffer does not commit again before it writes the EOF
    // character.
    for (int i : {kEditBuffer, kErrorBuffer}) {
        TextBuffer& b = ed.buffers[i];
        b = TextBuffer{};
        b.text = ed.textRegion(i).base();
        platform::ReturnCode rc = ed.textRegion(i).commit(0, platform::kPageSize);
        if (rc != platform::rc::NoError) {
            fatalCommitFailure(ed, rc);
            return rc;
        }
        b.committed = platform::kPageSize;
        resetBuffer(ed, i);
        emptyBuffer(ed, i);
        FileState& f = ed.files[i];
        f = FileState{};
        // Only the edit buffer writes extended attributes; the error buffer's flag stays false.
        f.writeEAs = i == kEditBuffer;
    }
    ed.current = kEditBuffer;
    return platform::rc::NoError;
}

void resetBuffer(Editor& ed, int index) {
    if (index == kEditBuffer) {
        // Jump marks belong to the edit buffer alone, so resetting the error buffer leaves them
        // alone.
        ed.jumpMarks.lines.fill(0);
        ed.jumpMarks.count = 0;
        ed.jumpMarks.changed = false;
    }
    ed.files[index].fileSize = 0;
    ed.files[index].modificationCount = 0;
    TextBuffer& b = ed.buffers[index];
    b.text.discard();
    b.cursor = b.length = b.topOffset = 0;
    b.wantedColumn = b.column = b.leftColumn = 0;
    b.selectionStart = b.selectionEnd = b.selectionActive = 0;
    b.topLine = b.cursorLine = 1;
}

platform::ReturnCode emptyBuffer(Editor& ed, int index) {
    TextBuffer& b = ed.buffers[index];
    // A buffer with nothing committed gets its first page here; one that already has a page keeps
    // it and its committed size.
    if (b.committed == 0) {
        platform::ReturnCode rc = ed.textRegion(index).commit(0, platform::kPageSize);
        if (rc != platform::rc::NoError) return rc;
        b.committed = platform::kPageSize;
    }
    b.text.discard();
    b.text[0] = kEofChar;
    b.length = 1;
    b.lineCount = 0;
    b.cursor = b.topOffset = b.column = 0;
    b.topLine = b.cursorLine = 1;
    clearBrackets(ed, index);
    // Only the buffer on screen has its scroll range refreshed.
    if (index == ed.current) updateScrollRange(ed);
    return platform::rc::NoError;
}

void markModified(Editor& ed, int delta, int index) {
    // Only the sign of delta counts: 5 adds 1, while 0 or -3 subtracts 1.
    ed.files[index].modificationCount += delta > 0 ? 1 : -1;
    if (index == ed.current) ed.window().refreshTitle();
}

BracketBalance bracketBalanceAtCursor(const Editor& ed, int index) {
    const TextBuffer& b = ed.buffers[index];
    const BracketCache& cache = ed.brackets[index];
    // The answer starts from the count kept at cache.at and then moves to the cursor. With the
    // cache at 100 and the cursor at 40, the bytes 40 to 99 are uncounted. With the cursor at 130
    // instead, the bytes 100 to 129 are counted.
    BracketBalance balance = cache.counted;
    if (cache.at < b.cursor)
        countBrackets(balance, b.text.over(cache.at, b.cursor) + cache.at, b.cursor - cache.at);
    else if (cache.at > b.cursor)
        uncountBrackets(balance, b.text.over(b.cursor, cache.at) + b.cursor, cache.at - b.cursor);
    return balance;
}

BracketBalance& bracketBalance(Editor& ed, int index) {
    BracketCache& cache = ed.brackets[index];
    // Moving the cache to the cursor means the next call scans only the distance travelled since
    // this one.
    cache.counted = bracketBalanceAtCursor(ed, index);
    cache.at = ed.buffers[index].cursor;
    return cache.counted;
}

void clearBrackets(Editor& ed, int index) {
    ed.brackets[index] = BracketBalance{};
}

std::uint32_t workingTabSize(const Editor& ed) {
    // A stored 0 or 600 yields 8; any value from 1 to 512 is used as stored.
    return ed.tabSize >= 1 && ed.tabSize <= kLargestTabSize ? ed.tabSize : kDefaultTabSize;
}

bool setTabSize(Editor& ed, std::uint32_t size) {
    if (size < 1 || size > kLargestTabSize) return false;
    ed.tabSize = size;
    return true;
}

bool trueTabs(const Editor& ed) {
    return ed.setting(setting::kTrueTabs);
}
bool autoIndent(const Editor& ed) {
    return ed.setting(setting::kAutoIndent);
}

} // namespace quillet

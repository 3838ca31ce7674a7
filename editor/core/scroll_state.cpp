// Vertical and horizontal scrolling of the current buffer's window, and the scroll-bar scale.
#include "editor/core/scroll_state.h"

#include "editor/core/editor.h"
#include "editor/core/line_model.h"

#include <algorithm>

namespace quillet {

namespace {
// Scroll-bar positions are 16-bit: up to this many lines the scale is 1.
constexpr std::uint32_t kUnscaledLines = 32768;
} // namespace

void updateScrollRange(Editor& ed) {
    ScrollState& s = ed.scroll;
    std::uint32_t lines = ed.buf().lineCount;
    std::uint32_t visible = std::max<std::uint32_t>(s.visibleLines, 1);
    if (lines < kUnscaledLines) {
        s.scale = 1;
        s.range = lines;
        s.pageSize = lines < visible ? 1 : visible - 1;
    } else {
        s.scale = (lines >> 15) + 1;
        s.range = lines / s.scale;
        s.pageSize = (visible - 1) / s.scale;
    }
    updateScrollPosition(ed);
}

void updateScrollPosition(Editor& ed) {
    std::uint32_t position = ed.buf().topLine / std::max<std::uint32_t>(ed.scroll.scale, 1);
    ed.scroll.sliderPosition = position > 0 ? position - 1 : 0;
}

void refreshVerticalScroll(Editor& ed) {
    updateScrollRange(ed);
}

void ensureLineVisible(Editor& ed, std::uint32_t line) {
    TextBuffer& b = ed.buf();
    std::int64_t top = b.topLine, visible = ed.scroll.visibleLines, target = line;
    if (target > top + visible - 1) {
        scrollDownLines(ed, static_cast<std::uint32_t>(target - visible - top + 1));
    } else if (target < top) {
        scrollUpLines(ed, static_cast<std::uint32_t>(top - target));
    } else {
        return;
    }
    updateScrollPosition(ed);
    ed.scroll.repaint = Repaint::WholeWindow;
}

void ensureCursorColumnVisible(Editor& ed) {
    TextBuffer& b = ed.buf();
    ScrollState& s = ed.scroll;
    std::uint32_t d = cursorDisplayColumn(ed);
    if (d > b.leftColumn + s.visibleColumns) {
        b.leftColumn = d - s.visibleColumns;
        s.repaint = Repaint::WholeWindow;
    }
    if (d < b.leftColumn) {
        b.leftColumn = d;
        s.repaint = Repaint::WholeWindow;
    }
    s.maxColumn = std::max(s.maxColumn, b.column);
    if (b.wantedColumn == 0) s.maxColumn = kInitialMaxColumn;
    s.maxColumn = std::min(s.maxColumn, kLargestMaxColumn);
}

void scrollUpLines(Editor& ed, std::uint32_t n) {
    TextBuffer& b = ed.buf();
    // A top left at the EOF character by scrolling past the end goes back to its line's start.
    Offset start = lineStartBefore(b.text, b.topOffset);
    std::uint32_t up = std::min(n, b.topLine - 1);
    b.topLine -= up;
    // The line `up` lines higher starts after the (up + 1)-th line end before this one.
    b.topOffset = b.topLine == 1 ? 0 : afterLineEndsBack(b.text, start, up + 1);
}

void scrollDownLines(Editor& ed, std::uint32_t n) {
    TextBuffer& b = ed.buf();
    Offset last = b.length - 1;
    if (n == 0 || b.topOffset >= last) return;
    // Line ends after the top: every line end in the text not before it.
    std::uint32_t below = b.lineCount - (b.topLine - 1);
    if (n > below) {
        // Past the last line the top stops at the EOF character.
        b.topLine += below;
        b.topOffset = last;
        return;
    }
    b.topLine += n;
    b.topOffset = std::min(afterLineEnds(b.text, b.topOffset, last, n), last);
}

} // namespace quillet

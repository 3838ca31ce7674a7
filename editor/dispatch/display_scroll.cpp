// Scroll-bar commands and settings of the main window.
#include "editor/dispatch/display_scroll.h"

#include "editor/core/editor.h"
#include "editor/core/scroll_state.h"

#include <algorithm>

namespace quillet {

namespace {
// Columns a horizontal page moves, either way; a page back from column 5 stops at column 0.
constexpr std::uint32_t kHorizontalPage = 8;
}

bool verticalScroll(Editor& ed, ScrollCommand command, std::uint32_t position) {
    EditorLock::Guard guard(ed.lock);
    TextBuffer& b = ed.buf();
    if (b.length == 0) return false;
    std::uint32_t visible = ed.scroll.visibleLines;
    // A page is two lines fewer than the window shows, so two lines stay in view across the turn:
    // with 25 lines shown a page scrolls 23. With 2 or fewer lines shown a page moves nothing.
    std::uint32_t page = visible > 2 ? visible - 2 : 0;
    switch (command) {
    case ScrollCommand::LineBack:
        scrollUpLines(ed, 1);
        break;
    case ScrollCommand::LineForward:
        scrollDownLines(ed, 1);
        break;
    case ScrollCommand::PageBack:
        scrollUpLines(ed, page);
        break;
    case ScrollCommand::PageForward:
        scrollDownLines(ed, page);
        break;
    case ScrollCommand::SliderPosition:
    case ScrollCommand::SliderTrack: {
        std::uint64_t target =
            std::uint64_t(position) * std::max<std::uint32_t>(ed.scroll.scale, 1) + 1;
        if (target > b.topLine)
            scrollDownLines(ed, static_cast<std::uint32_t>(
                                    std::min<std::uint64_t>(target - b.topLine, UINT32_MAX)));
        else if (target < b.topLine)
            scrollUpLines(ed, static_cast<std::uint32_t>(b.topLine - target));
        break;
    }
    }
    // Every vertical command ends by recomputing the slider position and asking for a whole-window
    // repaint, even when nothing scrolled.
    updateScrollPosition(ed);
    ed.scroll.repaint = Repaint::WholeWindow;
    return true;
}

bool horizontalScroll(Editor& ed, ScrollCommand command, std::uint32_t position) {
    EditorLock::Guard guard(ed.lock);
    TextBuffer& b = ed.buf();
    // `before` tells at the end whether the column changed at all.
    std::uint32_t most = ed.scroll.maxColumn, before = b.leftColumn;
    switch (command) {
    case ScrollCommand::LineBack:
        if (b.leftColumn > 0) --b.leftColumn;
        break;
    case ScrollCommand::LineForward:
        if (b.leftColumn < most) ++b.leftColumn;
        break;
    case ScrollCommand::PageBack:
        b.leftColumn = b.leftColumn < kHorizontalPage ? 0 : b.leftColumn - kHorizontalPage;
        break;
    case ScrollCommand::PageForward:
        // The upper bound is maxColumn, or the current column when it already lies past it, so a
        // page forward never moves left: at column 5 with maxColumn 10 it goes to 10, not 13.
        b.leftColumn = std::min(b.leftColumn + kHorizontalPage, std::max(most, b.leftColumn));
        break;
    case ScrollCommand::SliderPosition:
    case ScrollCommand::SliderTrack:
        // A slider position past maxColumn is ignored.
        if (position <= most) b.leftColumn = position;
        break;
    }
    // An unchanged column (a line back at column 0, say) asks for no repaint.
    if (b.leftColumn == before) return false;
    ed.scroll.repaint = Repaint::WholeWindow;
    return true;
}

ScrollBars scrollBarSettings(const Editor& ed) {
    const ScrollState& s = ed.scroll;
    const TextBuffer& b = ed.buf();
    ScrollBars bars;
    bars.vertical.maximum = s.range;
    bars.vertical.pageSize = s.pageSize;
    // The vertical position is clamped to the range so the bar never shows a value past its
    // maximum.
    bars.vertical.position = std::min(s.sliderPosition, s.range);
    bars.horizontal.maximum = s.maxColumn;
    bars.horizontal.pageSize = s.visibleColumns;
    bars.horizontal.position = std::min(b.leftColumn, s.maxColumn);
    return bars;
}

} // namespace quillet

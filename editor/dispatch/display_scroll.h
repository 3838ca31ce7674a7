// The window's scroll bars: what the vertical and horizontal bar commands do, and the range,
// page and position each bar shows (vertical positions on the 16-bit scale).
#pragma once

#include <cstdint>

namespace quillet {

struct Editor;

enum class ScrollCommand {
    LineBack,       // line up / line left
    LineForward,    // line down / line right
    PageBack,       // page up / page left
    PageForward,    // page down / page right
    SliderPosition, // the slider was let go at a position
    SliderTrack,    // the slider is being dragged
};

// The vertical bar's command on the current buffer (`position` for the slider commands, in bar
// units). Ignored (false) while the buffer is being loaded (length 0); true when the window is
// to be repainted.
bool verticalScroll(Editor& ed, ScrollCommand command, std::uint32_t position = 0);
// The horizontal bar's command: columns one at a time, pages of 8, the slider's column.
bool horizontalScroll(Editor& ed, ScrollCommand command, std::uint32_t position = 0);

// One bar: the value runs from 0 to `maximum`; `pageSize` is the part shown (the thumb).
struct ScrollBarSettings {
    std::uint32_t position = 0;
    std::uint32_t maximum = 0;
    std::uint32_t pageSize = 1;
};
struct ScrollBars {
    ScrollBarSettings vertical;
    ScrollBarSettings horizontal;
};
// What updateScrollBars sends: the vertical bar on the scale of the current buffer's line
// count (position clamped to the range), the horizontal bar over maxColumn columns.
ScrollBars scrollBarSettings(const Editor& ed);

} // namespace quillet

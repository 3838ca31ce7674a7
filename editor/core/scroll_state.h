// The window's scroll state: visible lines and columns, the top line, the 16-bit scroll-bar scale.
#pragma once

#include <cstdint>

namespace quillet {

struct Editor;

enum class Repaint : std::uint8_t { CursorOnly, WholeWindow };

struct ScrollState {
    // Whole lines and columns the window shows (set by the painter).
    std::uint32_t visibleLines = 24;
    std::uint32_t visibleColumns = 80;
    std::uint32_t maxColumn = 512; // horizontal scroll range, at most 30000
    Repaint repaint = Repaint::WholeWindow;
    // Vertical bar: positions are 16-bit, so long texts are scaled down.
    std::uint32_t scale = 1;
    std::uint32_t range = 0;
    std::uint32_t pageSize = 1;
    std::uint32_t sliderPosition = 0;
};

inline constexpr std::uint32_t kInitialMaxColumn = 512;
inline constexpr std::uint32_t kLargestMaxColumn = 30000;

// Recomputes scale, range and page size from the current buffer's line count.
void updateScrollRange(Editor& ed);
// Recomputes the slider position from the current buffer's top line.
void updateScrollPosition(Editor& ed);
// Both of the above, after a change of the text.
void refreshVerticalScroll(Editor& ed);

// Scroll the current buffer's window so that `line` is shown.
void ensureLineVisible(Editor& ed, std::uint32_t line);
// Scroll horizontally so that the cursor's display column is shown; keeps maxColumn in step.
void ensureCursorColumnVisible(Editor& ed);
void scrollUpLines(Editor& ed, std::uint32_t n);
void scrollDownLines(Editor& ed, std::uint32_t n);

} // namespace quillet

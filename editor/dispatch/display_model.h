// What the main window draws, decided without drawing: the rows of text with their runs, the
// highlighted block, jump-marked rows, expanded tabs, the cursor's place and shape, the status
// row, and how a pointer position becomes a text offset.
//
// Every character is one cell of the monospaced font; the window draws run after run at
// kLeftMargin + cell * cellWidth on row * lineHeight, then the status row at the bottom.
#pragma once

#include "editor/core/text_buffer.h"
#include "editor/dispatch/display_scroll.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillet {

struct Editor;
class MouseRecorder;
struct MouseEntry;

inline constexpr int kLeftMargin = 4; // pixels before the first cell

// The font and the client area, in pixels.
struct CellMetrics {
    int cellWidth = 9;   // the font's largest character increment
    int lineHeight = 20; // maximum baseline extent + external leading
    int averageCharWidth = 9;
    int clientWidth = 0;
    int clientHeight = 0;
};

// Whole text rows (the bottom row is the status line) and columns the client area shows.
std::uint32_t visibleLinesFor(const CellMetrics& m);
std::uint32_t visibleColumnsFor(const CellMetrics& m);

// A stretch of one row drawn in one colour pair: normal (foreground on the background, or on
// the jump-mark colour in a marked row) or, when selected, with the two exchanged.
struct DisplayRun {
    std::uint32_t cell = 0; // first cell, 0 being the column leftColumn
    std::u32string glyphs;  // one character per cell
    bool selected = false;
    Offset offset = 0; // the byte the first cell shows
};

struct DisplayRow {
    std::uint32_t line = 0; // the buffer's line number
    Offset start = 0;       // offset of the line's first byte
    bool marked = false;    // the whole row has the jump-mark background
    std::vector<DisplayRun> runs;
};

// The system cursor: a thin flashing bar in insert mode, a flashing frame one character wide
// in overtype mode; it exists only while it is in view and the window has the focus.
struct CursorShape {
    bool inView = false;
    bool visible = false; // in view and focused: create and show it
    std::uint32_t row = 0;
    std::uint32_t cell = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool frame = false; // overtype
};

struct DisplayFrame {
    bool painted = false; // false while the buffer is being loaded (length 0): draw nothing
    std::vector<DisplayRow> rows;
    CursorShape cursor;
    std::string statusLine; // UTF-8
    int statusTop = 0; // top of the status row; a line in the foreground colour at statusTop - 1
    ScrollBars scrollBars;
    // Paint again soon: a drag scrolled, or more mouse events wait.
    bool repaintAgain = false;
};

// The rows and the cursor for the current buffer as it stands (no mouse event, no status).
DisplayFrame layoutFrame(const Editor& ed, const CellMetrics& m, bool hasFocus);

// The offset a pointer position (pixels from the client's top-left corner) lands on: the row
// under the pointer (the last text row for a pointer below it, the row holding the EOF
// character when the text ends above), then the first character whose left edge is at or right
// of x minus half a character — else the row's line end or the EOF character.
Offset offsetAtPoint(const Editor& ed, const CellMetrics& m, int x, int y);

// Carries out one recorded mouse event: moves the cursor and sets the block as clicks, Shift
// clicks, drags and double clicks do; while dragging near an edge scrolls one line or column.
// True when it scrolled, so the window paints again and the drag goes on while the pointer rests.
bool applyMouseEvent(Editor& ed, MouseRecorder& mouse, const MouseEntry& event,
                     const CellMetrics& m);

// A paint: takes the metrics (visibleLines, visibleColumns), applies the oldest recorded mouse
// event, lays out the rows, the cursor and the status line, and gives the scroll bars' settings.
DisplayFrame paintWindow(Editor& ed, MouseRecorder& mouse, const CellMetrics& m, bool hasFocus);

// A dropped colour becomes the jump-mark colour when the cursor's line is marked, else the
// background colour.
bool droppedColourIsMarkColour(const Editor& ed);

} // namespace quillet

// Laying out the rows of the main window, the cursor, pointer positions and the mouse events.
#include "editor/dispatch/display_model.h"

#include "editor/core/cursor_measures.h"
#include "editor/core/editing.h"
#include "editor/core/editor.h"
#include "editor/core/line_model.h"
#include "editor/core/scroll_state.h"
#include "editor/dispatch/display_glyphs.h"
#include "editor/dispatch/mouse_recorder.h"
#include "editor/dispatch/status_line.h"
#include "platform/byte_lanes.h"

#include <algorithm>
#include <limits>

namespace quillet {

namespace {

// One character cell (or, for an expanded TAB, the gap of cells to the next tab stop).
struct Cell {
    Offset offset = 0;
    unsigned bytes = 1;
    std::uint32_t column = 0; // display column of its first cell
    std::uint32_t width = 1;  // cells it covers
    char32_t glyph = ' ';
};

// Walks the characters of the line from `p` (a character of the line at display column
// `column`) in display order, handing each to `visit` until it returns false; returns where the
// walk stopped (the line's CR, a stray LF or the EOF character, unless `visit` stopped it
// earlier).
template <class Visit>
Offset walkLine(const Editor& ed, Offset p, Visit&& visit, std::uint32_t column = 0) {
    const TextBuffer& b = ed.buf();
    const Offset last = b.length - 1;
    const TextEncoding encoding = ed.encoding();
    while (p < last) {
        char c = b.text.byteAt(p);
        if (c == kCr || c == kLf) break;
        Cell cell;
        cell.offset = p;
        cell.column = column;
        if (c == kTab && ed.expandTabs) {
            cell.width = tabStepAfter(ed, column);
        } else {
            const BufferText::Near n = b.text.near(p, b.length);
            Glyph g = glyphAt(encoding, n.text, p - n.origin, last - n.origin);
            cell.glyph = g.glyph;
            cell.bytes = g.bytes;
        }
        if (!visit(cell)) return p;
        column += cell.width;
        p += cell.bytes;
    }
    return p;
}

// True when the lanes' bytes at `bytes` are all printable ASCII or DEL (0x20 to 0x7F): a
// byte and a cell each.
bool printableAscii(const char* bytes) {
    using namespace platform::lanes;
    const Lanes v = load(reinterpret_cast<const unsigned char*>(bytes));
    return !anyLane((v < splat(0x20)) | (v >= splat(0x80)));
}

// Steps from `p` (a character of a line, at display column `column`) over the characters that
// lie wholly left of display column `untilColumn` and start before `stop`, without looking up
// their glyphs: the stretch of a long line left of the window, or before the cursor, costs a
// test a lane of bytes instead of a glyph walk, so a key at the end of a line of megabytes stays
// cheap. Stops at the line's end; the cells counted are those walkLine would give.
void stepOver(const Editor& ed, Offset& p, std::uint32_t& column, std::uint32_t untilColumn,
              Offset stop) {
    const TextBuffer& b = ed.buf();
    const Offset end = std::min(stop, b.length - 1);
    const bool singleBytes = ed.encoding() == TextEncoding::Cp850;
    while (p < end && column < untilColumn) {
        // The bytes up to `end` that lie together in the region (the gap may split the rest).
        const BufferText::Parts parts = b.text.parts(p, end);
        const char* bytes = parts.first;
        constexpr std::uint32_t kWidth = platform::lanes::kLanes;
        Offset i = 0;
        Offset oneByOne = 0; // the bytes before it are taken one by one
        for (; i < parts.firstSize; ++i) {
            if (i >= oneByOne) {
                // Printable ASCII a lane width at a time; a lane that holds anything else is
                // then taken byte by byte.
                while (parts.firstSize - i >= kWidth && untilColumn - column >= kWidth &&
                       printableAscii(bytes + i)) {
                    i += kWidth;
                    column += kWidth;
                }
                oneByOne = i + kWidth;
                if (i == parts.firstSize) break;
            }
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c == kCr || c == kLf) {
                p += i;
                return;
            }
            if (c >= 0x80 && !singleBytes) break; // a UTF-8 character: its length below
            const std::uint32_t width = c == kTab && ed.expandTabs ? tabStepAfter(ed, column) : 1;
            if (column + width > untilColumn) {
                p += i;
                return;
            }
            column += width;
        }
        p += i;
        if (i == parts.firstSize) continue;
        // One UTF-8 character (perhaps across the gap), one cell, as long as the walk takes it.
        if (column + 1 > untilColumn) return;
        const BufferText::Near n = b.text.near(p, b.length);
        p += glyphAt(ed.encoding(), n.text, p - n.origin, b.length - 1 - n.origin).bytes;
        ++column;
    }
}

// The display column at the end of the line from `from` (a character of the line at display
// column `column`, by default the line's start) where its line-end cell is drawn, or at `stop`
// when that comes first.
std::uint32_t columnAt(const Editor& ed, Offset from, Offset stop, std::uint32_t column = 0) {
    Offset p = from;
    stepOver(ed, p, column, std::numeric_limits<std::uint32_t>::max(), stop);
    walkLine(
        ed, p,
        [&](const Cell& cell) {
            if (cell.offset >= stop) return false;
            column = cell.column + cell.width;
            return true;
        },
        column);
    return column;
}

// The start of the line after the line end at `end`, or `end` itself at the EOF character.
Offset nextLineStart(const TextBuffer& b, Offset end) {
    if (end >= b.length - 1) return end;
    if (b.text.byteAt(end) == kCr && end + 1 < b.length - 1 && b.text.byteAt(end + 1) == kLf) return end + 2;
    return end + 1;
}

bool markedLine(const Editor& ed, std::uint32_t line) {
    return ed.current == kEditBuffer && isJumpMarked(ed.jumpMarks, line);
}

// Adds cells to a row, merging neighbours of the same colour pair into one run.
class RowBuilder {
public:
    RowBuilder(DisplayRow& row, std::uint32_t leftColumn, std::uint32_t cells)
        : row_(row), left_(leftColumn), right_(leftColumn + cells) {}

    // Draws `width` cells of `glyph` from display column `column`, as far as they are in view.
    void add(std::uint32_t column, std::uint32_t width, char32_t glyph, bool selected,
             Offset offset) {
        std::uint32_t from = std::max(column, left_), to = std::min(column + width, right_);
        if (from >= to) return;
        std::uint32_t cell = from - left_;
        if (row_.runs.empty() || row_.runs.back().selected != selected ||
            row_.runs.back().cell + row_.runs.back().glyphs.size() != cell)
            row_.runs.push_back({cell, {}, selected, offset});
        row_.runs.back().glyphs.append(to - from, glyph);
    }
    bool beyondView(std::uint32_t column) const { return column >= right_; }

private:
    DisplayRow& row_;
    std::uint32_t left_;
    std::uint32_t right_;
};

// The row a pointer y falls in: the row under it, the last text row below them all.
std::uint32_t rowAtY(const CellMetrics& m, std::uint32_t rows, int y) {
    if (y < 0 || rows == 0 || m.lineHeight <= 0) return 0;
    return std::min<std::uint32_t>(static_cast<std::uint32_t>(y / m.lineHeight), rows - 1);
}

int halfCharacter(const CellMetrics& m) {
    return (m.averageCharWidth + 1) / 2;
}

// Scrolls while a drag rests near an edge; true when anything moved.
bool dragAutoscroll(Editor& ed, const MouseEntry& e, const CellMetrics& m) {
    TextBuffer& b = ed.buf();
    bool moved = false;
    int half = halfCharacter(m);
    if (e.x <= half) {
        if (b.leftColumn > 0) {
            --b.leftColumn;
            moved = true;
        }
    } else if (e.x >= m.clientWidth - half) {
        if (b.leftColumn < ed.scroll.maxColumn) {
            ++b.leftColumn;
            moved = true;
        }
    }
    std::uint32_t rows = visibleLinesFor(m);
    int lastRowMiddle = static_cast<int>(rows ? rows - 1 : 0) * m.lineHeight + m.lineHeight / 2;
    Offset step = 0;
    if (e.y > lastRowMiddle) {
        step = lineDownDistance(ed);
        if (step) moveCursorTo(ed, b.cursor + step);
    } else if (e.y < m.lineHeight / 2) {
        step = lineUpDistance(ed);
        if (step) moveCursorTo(ed, b.cursor - step);
    }
    if (step) {
        // The block's moving end goes one line further, keeping the wanted column, and the
        // window follows it.
        b.selectionEnd = b.cursor;
        b.selectionActive = 1;
        ensureLineVisible(ed, b.cursorLine);
        moved = true;
    }
    if (moved) ed.scroll.repaint = Repaint::WholeWindow;
    return moved;
}

} // namespace

std::uint32_t visibleLinesFor(const CellMetrics& m) {
    if (m.lineHeight <= 0 || m.clientHeight < 2 * m.lineHeight) return 0;
    return static_cast<std::uint32_t>(m.clientHeight / m.lineHeight - 1);
}

std::uint32_t visibleColumnsFor(const CellMetrics& m) {
    if (m.cellWidth <= 0 || m.clientWidth < 2 * m.cellWidth) return 0;
    return static_cast<std::uint32_t>(m.clientWidth / m.cellWidth - 1);
}

DisplayFrame layoutFrame(const Editor& ed, const CellMetrics& m, bool hasFocus) {
    DisplayFrame frame;
    const TextBuffer& b = ed.buf();
    frame.statusTop = m.clientHeight - m.lineHeight;
    if (b.length == 0) return frame;
    frame.painted = true;
    const std::uint32_t rows = visibleLinesFor(m);
    // One cell more than the whole columns: the partly shown one at the right edge.
    const std::uint32_t cells = visibleColumnsFor(m) + 1;
    const Block block = selectedBlock(ed);
    auto inBlock = [&](Offset o) { return o >= block.lo && o < block.hi; };

    Offset p = std::min(b.topOffset, b.length - 1);
    std::uint32_t line = b.topLine;
    for (std::uint32_t r = 0; r < rows; ++r) {
        DisplayRow row;
        row.line = line;
        row.start = p;
        row.marked = markedLine(ed, line);
        RowBuilder builder(row, b.leftColumn, cells);
        // What lies left of the window is only counted.
        Offset from = p;
        std::uint32_t fromColumn = 0;
        stepOver(ed, from, fromColumn, b.leftColumn, b.length - 1);
        std::uint32_t endColumn = fromColumn;
        Offset end = walkLine(
            ed, from,
            [&](const Cell& cell) {
                if (builder.beyondView(cell.column)) return false;
                builder.add(cell.column, cell.width, cell.glyph, inBlock(cell.offset),
                            cell.offset);
                endColumn = cell.column + cell.width;
                return true;
            },
            fromColumn);
        if (end < b.length - 1 && b.text.byteAt(end) != kCr && b.text.byteAt(end) != kLf) {
            // The rest of a long line lies right of the window.
            end = lineEndFrom(b.text, end, b.length);
        } else if (end < b.length - 1) {
            // One cell after the line's last character, highlighted when the block takes in
            // the line end.
            builder.add(endColumn, 1, ' ', inBlock(end), end);
        }
        if (b.cursor >= p && b.cursor <= end) {
            CursorShape& c = frame.cursor;
            // Counted on from the window's first cell unless the cursor lies left of it.
            const bool past = b.cursor >= from;
            std::uint32_t column = columnAt(ed, past ? from : p, b.cursor, past ? fromColumn : 0);
            c.row = r;
            c.inView = column >= b.leftColumn && column - b.leftColumn < cells;
            c.cell = c.inView ? column - b.leftColumn : 0;
        }
        frame.rows.push_back(std::move(row));
        if (end >= b.length - 1) break;
        p = nextLineStart(b, end);
        ++line;
    }

    CursorShape& c = frame.cursor;
    c.visible = c.inView && hasFocus;
    c.x = kLeftMargin + static_cast<int>(c.cell) * m.cellWidth;
    c.y = static_cast<int>(c.row) * m.lineHeight;
    c.height = m.lineHeight;
    c.frame = !ed.insertMode;
    c.width = ed.insertMode ? std::max(m.averageCharWidth / 4, 2) : m.averageCharWidth + 1;
    return frame;
}

Offset offsetAtPoint(const Editor& ed, const CellMetrics& m, int x, int y) {
    const TextBuffer& b = ed.buf();
    if (b.length == 0) return 0;
    const std::uint32_t target = rowAtY(m, visibleLinesFor(m), y);
    Offset p = std::min(b.topOffset, b.length - 1);
    for (std::uint32_t r = 0; r < target && p < b.length - 1; ++r)
        p = nextLineStart(b, lineEndFrom(b.text, p, b.length));
    const int threshold = x - halfCharacter(m);
    const std::int64_t left = b.leftColumn;
    Offset found = b.length - 1;
    Offset end = walkLine(ed, p, [&](const Cell& cell) {
        std::int64_t edge = kLeftMargin + (std::int64_t(cell.column) - left) * m.cellWidth;
        if (edge < threshold) return true;
        found = cell.offset;
        return false;
    });
    return found < end ? found : end;
}

bool applyMouseEvent(Editor& ed, MouseRecorder& mouse, const MouseEntry& e, const CellMetrics& m) {
    EditorLock::Guard guard(ed.lock);
    TextBuffer& b = ed.buf();
    if (b.length == 0) return false;
    if (e.state != MouseState::DragEnded) {
        moveCursorTo(ed, offsetAtPoint(ed, m, e.x, e.y));
        b.wantedColumn = b.column;
    }
    switch (e.state) {
    case MouseState::Dragging:
        if (!mouse.dragging) {
            // The block is anchored where the drag began.
            b.selectionStart = offsetAtPoint(ed, m, e.startX, e.startY);
            b.selectionEnd = b.cursor;
            b.selectionActive = b.selectionStart != b.selectionEnd ? 1 : 0;
            mouse.dragging = true;
        } else {
            b.selectionEnd = b.cursor;
            b.selectionActive = 1;
        }
        return dragAutoscroll(ed, e, m);
    case MouseState::DragEnded:
        mouse.dragging = false;
        break;
    case MouseState::Click:
        b.selectionStart = b.selectionEnd = b.cursor;
        b.selectionActive = 0;
        mouse.dragging = false;
        break;
    case MouseState::ShiftClick:
        b.selectionEnd = b.cursor;
        b.selectionActive = 1;
        break;
    case MouseState::DoubleClick:
    case MouseState::Empty:
        break;
    }
    return false;
}

DisplayFrame paintWindow(Editor& ed, MouseRecorder& mouse, const CellMetrics& m, bool hasFocus) {
    EditorLock::Guard guard(ed.lock);
    ScrollState& s = ed.scroll;
    std::uint32_t lines = std::max<std::uint32_t>(visibleLinesFor(m), 1);
    s.visibleColumns = std::max<std::uint32_t>(visibleColumnsFor(m), 1);
    if (s.visibleLines != lines) {
        s.visibleLines = lines;
        updateScrollRange(ed);
    }
    if (ed.buf().length == 0) return layoutFrame(ed, m, hasFocus);

    bool again = false;
    if (std::optional<MouseEntry> pending = mouse.pending()) {
        again = applyMouseEvent(ed, mouse, *pending, m);
        again = mouse.consume() || again;
    }
    DisplayFrame frame = layoutFrame(ed, m, hasFocus);
    frame.statusLine = formatStatusLine(ed);
    frame.scrollBars = scrollBarSettings(ed);
    frame.repaintAgain = again;
    return frame;
}

bool droppedColourIsMarkColour(const Editor& ed) {
    return markedLine(ed, ed.buf().cursorLine);
}

} // namespace quillet

// The line model: line offsets, cursor moves with their counters, columns and display columns.
#include "editor/core/line_model.h"

#include "editor/core/editor.h"

#include <algorithm>
#include <cstring>

namespace quillet {

Offset offsetOfLine(const Editor& ed, std::uint32_t n) {
    const TextBuffer& b = ed.buf();
    // A first line, or a text holding only the EOF character, starts at 0.
    if (n <= 1 || b.length < 2) return 0;
    Offset last = b.length - 1;
    // Skips n - 1 line ends; when the text has fewer lines, the result is clamped to the EOF
    // character.
    return std::min(afterLineEnds(b.text, 0, last, n - 1), last);
}

void moveCursorTo(Editor& ed, Offset t) {
    TextBuffer& b = ed.buf();
    ed.scroll.repaint = Repaint::CursorOnly;
    Offset last = b.length - 1;
    if (t > last) t = last;
    // A target on an LF steps back onto the CR of its pair.
    if (t > 0 && b.text.byteAt(t) == kLf) --t;
    const BufferText::Near n = b.text.near(t, b.length);
    // near supplies the text around t from origin; characterStart moves t back to the start of its
    // encoded character.
    t = static_cast<Offset>(characterStart(ed.encoding(), n.text, t - n.origin, last - n.origin)) +
        n.origin;
    if (t == b.cursor) return;
    // The bracket balance follows when it is read (bracketBalance).
    if (t < b.cursor) {
        std::uint32_t crossed = countLineEnds(b.text, t, b.cursor);
        b.cursorLine -= crossed;
        // Crossing a line end recomputes column from the line start; otherwise it shrinks by the
        // distance, so column 10 moved back 3 bytes becomes 7.
        b.column = crossed ? t - lineStartBefore(b.text, t) : b.column - (b.cursor - t);
    } else {
        std::uint32_t crossed = countLineEnds(b.text, b.cursor, t);
        b.cursorLine += crossed;
        if (crossed) {
            // The line start is after the last LF passed over.
            b.column = t - lineStartBefore(b.text, t);
        } else {
            b.column += t - b.cursor;
        }
    }
    b.cursor = t;
    if (t == 0) clearBrackets(ed, ed.current);
}

std::uint32_t columnOfCursor(const Editor& ed) {
    const TextBuffer& b = ed.buf();
    // Scans back for the line start instead of trusting the column field.
    return b.cursor - lineStartBefore(b.text, b.cursor);
}

Offset distanceToLineEnd(const Editor& ed) {
    const TextBuffer& b = ed.buf();
    return lineEndFrom(b.text, b.cursor, b.length) - b.cursor;
}

std::uint32_t displayColumn(const Editor& ed, Offset lineStart, std::uint32_t byteCount) {
    const TextBuffer& b = ed.buf();
    const char* p = b.text.over(lineStart, lineStart + byteCount) + lineStart;
    TextEncoding encoding = ed.encoding();
    // Without true tabs each character is one column.
    if (!trueTabs(ed)) return static_cast<std::uint32_t>(countCharacters(encoding, p, byteCount));
    std::uint32_t col = 0, i = 0;
    while (i < byteCount) {
        auto tab = static_cast<const char*>(std::memchr(p + i, kTab, byteCount - i));
        std::uint32_t stop = tab ? static_cast<std::uint32_t>(tab - p) : byteCount;
        col += static_cast<std::uint32_t>(countCharacters(encoding, p + i, stop - i));
        if (!tab) break;
        // Counts each run of characters, then jumps to the next stop: with tab size 4, "ab\tc"
        // gives 2, then 4, then 5.
        col += tabStepAfter(ed, col);
        i = stop + 1;
    }
    return col;
}

std::uint32_t tabStepAfter(const Editor& ed, std::uint32_t col) {
    std::uint32_t size = workingTabSize(ed);
    // Tab size 4 at column 6 gives 2, and column 0 gives 4.
    return size - col % size;
}

std::uint32_t cursorDisplayColumn(const Editor& ed) {
    const TextBuffer& b = ed.buf();
    return displayColumn(ed, b.cursor - b.column, b.column);
}

} // namespace quillet

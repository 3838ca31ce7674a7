// Cursor-motion measures over whole characters: character, word, line, page and tab distances.
#include "editor/core/cursor_measures.h"

#include "editor/core/editor.h"
#include "editor/core/line_model.h"

#include <algorithm>
#include <cstring>

namespace quillet {

namespace {

// From `start`, walks whole characters while the display column stays within `columns`,
// stopping before a CR or the EOF character.
Offset walkColumns(const Editor& ed, Offset start, std::uint32_t columns) {
    // Example without true tabs, with columns 3 over "abcdef": after 'c' col is 3, and 'd' would
    // make 4, so the walk stops on 'd'.
    const TextBuffer& b = ed.buf();
    Offset last = b.length - 1, p = start;
    std::uint32_t col = 0;
    bool tabStops = trueTabs(ed);
    while (p < last && b.text.byteAt(p) != kCr) {
        std::uint32_t width = 1, bytes = 1;
        if (b.text.byteAt(p) == kTab) {
            if (tabStops) width = tabStepAfter(ed, col);
        } else {
            // near gives a pointer and its origin, so offsets are made relative to it and bounded
            // by the EOF character.
            const BufferText::Near n = b.text.near(p, b.length);
            bytes = static_cast<std::uint32_t>(
                characterLengthAt(ed.encoding(), n.text, p - n.origin, last - n.origin));
        }
        // A character that would pass the target column is not taken, so a wide tab straddling it
        // leaves the walk before the tab.
        if (col + width > columns) break;
        col += width;
        p += bytes;
    }
    return p;
}

// From `start`, walks whole characters over at most `bytes` bytes, stopping before a CR or
// the EOF character.
Offset walkBytes(const Editor& ed, Offset start, std::uint32_t bytes) {
    const TextBuffer& b = ed.buf();
    Offset last = b.length - 1, p = start;
    while (p < last && b.text.byteAt(p) != kCr) {
        const BufferText::Near n = b.text.near(p, b.length);
        Offset next = p + static_cast<Offset>(characterLengthAt(ed.encoding(), n.text, p - n.origin,
                                                                last - n.origin));
        // This stops before a character that would exceed the byte limit, so a multi-byte
        // character is never split.
        if (next - start > bytes) break;
        p = next;
    }
    return p;
}

// The start of the line before the one starting at `lineStart` (0 for the first line).
Offset previousLineStart(const TextBuffer& b, Offset lineStart) {
    if (lineStart == 0) return 0;
    // Going back 2 steps over the CR LF that ends the previous line; for "ab\r\ncd" and lineStart
    // 4, lineStartBefore(2) gives 0.
    return lineStartBefore(b.text, lineStart >= 2 ? lineStart - 2 : 0);
}

} // namespace

Offset charLeftStep(const Editor& ed) {
    const TextBuffer& b = ed.buf();
    if (b.cursor == 0) return 0;
    // A step back over a line end takes the whole CR LF pair (2 bytes), or fewer near offset 0.
    if (b.text.byteAt(b.cursor - 1) == kLf) return std::min<Offset>(2, b.cursor);
    const BufferText::Near n = b.text.near(b.cursor, b.length);
    return static_cast<Offset>(characterLengthBefore(ed.encoding(), n.text, b.cursor - n.origin));
}

Offset charRightStep(const Editor& ed) {
    const TextBuffer& b = ed.buf();
    Offset last = b.length - 1;
    if (b.cursor >= last) return 0;
    // A CR under the cursor is stepped over together with its LF, since the cursor may not rest on
    // the LF.
    if (b.text.byteAt(b.cursor) == kCr) return 2;
    const BufferText::Near n = b.text.near(b.cursor, b.length);
    return static_cast<Offset>(
        characterLengthAt(ed.encoding(), n.text, b.cursor - n.origin, last - n.origin));
}

// The count is in bytes: the walk passes the word, then its spaces, then one LF. For "foo  bar" at
// 0, p reaches 3, then 5, giving 5.
Offset wordRightDistance(const Editor& ed) {
    const TextBuffer& b = ed.buf();
    Offset last = b.length - 1, p = b.cursor;
    if (p >= last) return 0;
    while (p < last && b.text.byteAt(p) != ' ' && b.text.byteAt(p) != kCr && b.text.byteAt(p) != kLf)
        ++p;
    while (p < last && b.text.byteAt(p) == ' ')
        ++p;
    if (p < last && b.text.byteAt(p) == kLf) ++p;
    return p - b.cursor;
}

Offset wordLeftDistance(const Editor& ed) {
    const TextBuffer& b = ed.buf();
    const char* t = b.text;
    Offset p = b.cursor;
    // This first backs over the blanks before the cursor, then the second loop backs to the word's
    // start, stopping after a blank or LF.
    while (p > 0 && (t[p - 1] == ' ' || t[p] == kCr))
        --p;
    while (p > 0 && t[p - 1] != ' ' && t[p - 1] != kLf && t[p] != kCr)
        --p;
    return b.cursor - p;
}

Offset lineUpDistance(const Editor& ed) {
    const TextBuffer& b = ed.buf();
    // cursor - column is the line's start; the target keeps the cursor's display column on the
    // line above.
    Offset target =
        walkColumns(ed, previousLineStart(b, b.cursor - b.column), cursorDisplayColumn(ed));
    // On the first line the target is not before the cursor, so the distance is 0.
    return target < b.cursor ? b.cursor - target : 0;
}

Offset lineDownDistance(const Editor& ed) {
    const TextBuffer& b = ed.buf();
    Offset last = b.length - 1;
    Offset start = std::min(afterLineEnds(b.text, b.cursor, last, 1), last);
    Offset target = walkColumns(ed, start, cursorDisplayColumn(ed));
    return target > b.cursor ? target - b.cursor : 0;
}

std::int64_t pageUpDistance(const Editor& ed) {
    const TextBuffer& b = ed.buf();
    Offset start = b.cursor - b.column;
    for (std::int64_t i = 1; i < std::int64_t(ed.scroll.visibleLines) - 1 && start > 0; ++i)
        start = previousLineStart(b, start);
    // The wanted column is applied as a byte count, not a display column; a positive result moves
    // back.
    return std::int64_t(b.cursor) - walkBytes(ed, start, b.wantedColumn);
}

std::int64_t pageDownDistance(const Editor& ed) {
    const TextBuffer& b = ed.buf();
    Offset last = b.length - 1, p = b.cursor - b.column;
    for (std::int64_t i = 1; i < std::int64_t(ed.scroll.visibleLines) - 1; ++i) {
        Offset next = afterLineEnds(b.text, p, last, 1);
        // If the lines run out, the target becomes the EOF character, where walkBytes makes no
        // step.
        if (next >= last) {
            p = last;
            break;
        }
        p = next;
    }
    return std::int64_t(walkBytes(ed, p, b.wantedColumn)) - b.cursor;
}

std::int64_t firstNonBlankDistance(const Editor& ed) {
    const TextBuffer& b = ed.buf();
    Offset last = b.length - 1, p = b.cursor - b.column;
    while (p < last && isBlank(b.text.byteAt(p)))
        ++p;
    // The result is negative when the cursor is past the first non-blank.
    return std::int64_t(p) - b.cursor;
}

std::int64_t lastNonBlankDistance(const Editor& ed) {
    const TextBuffer& b = ed.buf();
    Offset lineStart = b.cursor - b.column;
    Offset end = lineEndFrom(b.text, b.cursor, b.length), p = end;
    while (p > lineStart && isBlank(b.text.byteAt(p - 1)))
        --p;
    return std::int64_t(p) - b.cursor;
}

std::uint32_t clampColumn(const Editor& ed, std::uint32_t c) {
    // This caps c at the line end's column, e.g. column 3 with 5 bytes to the end allows at most
    // 8.
    return std::min(c, ed.buf().column + distanceToLineEnd(ed));
}

Offset blanksBeforeTabStop(const Editor& ed) {
    const TextBuffer& b = ed.buf();
    if (b.column == 0) return 0;
    // A tab just before the cursor is removed as 1 byte.
    if (b.text.byteAt(b.cursor - 1) == kTab) return 1;
    std::uint32_t size = workingTabSize(ed), col = cursorDisplayColumn(ed);
    // This reduces col to its distance past the previous stop, e.g. col 10 with size 4 gives 2,
    // while col 8 gives a full 4.
    if (col > size) col = (col - 1) % size + 1;
    Offset n = 0;
    while (n < col && n < b.column && b.text.byteAt(b.cursor - 1 - n) == ' ')
        ++n;
    return n;
}

Offset blanksToTabStop(const Editor& ed) {
    const TextBuffer& b = ed.buf();
    Offset last = b.length - 1;
    // A tab under the cursor counts as 1 byte.
    if (b.cursor < last && b.text.byteAt(b.cursor) == kTab) return 1;
    std::uint32_t most = tabStepAfter(ed, cursorDisplayColumn(ed));
    Offset n = 0;
    // Spaces are counted up to the next tab stop's width, never past the EOF character.
    while (n < most && b.cursor + n < last && b.text.byteAt(b.cursor + n) == ' ')
        ++n;
    return n;
}

} // namespace quillet

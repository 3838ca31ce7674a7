// The line model of the current buffer: line offsets, the one way to move the cursor, columns.
#pragma once

#include "editor/core/text_buffer.h"

#include <cstdint>

namespace quillet {

struct Editor;

// Offset of the first byte of line n (1-based): 0 for n <= 1 or an empty text, length - 1 when
// the text has fewer lines.
Offset offsetOfLine(const Editor& ed, std::uint32_t n);

// Moves the cursor and keeps cursorLine, column and the bracket balance in step. A target on
// the LF of a pair lands on its CR, one inside a UTF-8 character on the character's start, one
// beyond the EOF character on it. Offset 0 clears the bracket counters.
void moveCursorTo(Editor& ed, Offset target);

// Bytes from the start of the cursor's line to the cursor (the same as `column`).
std::uint32_t columnOfCursor(const Editor& ed);
// Bytes from the cursor to its line's CR (or to the EOF character).
Offset distanceToLineEnd(const Editor& ed);
// Screen column reached after `byteCount` bytes of the line starting at `lineStart`: one per
// character (a UTF-8 sequence is one character), a TAB to the next tab stop with true tabs on.
std::uint32_t displayColumn(const Editor& ed, Offset lineStart, std::uint32_t byteCount);
// Columns from display column `col` to the next tab stop (the tab size when col is 0).
std::uint32_t tabStepAfter(const Editor& ed, std::uint32_t col);
// The cursor's display column.
std::uint32_t cursorDisplayColumn(const Editor& ed);

} // namespace quillet

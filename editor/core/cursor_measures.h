// Cursor-motion measures: how far the character, word, line, page and tab moves go, in bytes.
//
// Each returns a distance; the caller passes cursor - d or cursor + d to moveCursorTo. In a
// UTF-8 buffer every step covers whole characters.
#pragma once

#include "editor/core/text_buffer.h"

#include <cstdint>

namespace quillet {

struct Editor;

// 0 at offset 0; 2 over a CR LF pair; else one character.
Offset charLeftStep(const Editor& ed);
// 0 at the EOF character; 2 on a CR; else one character.
Offset charRightStep(const Editor& ed);
Offset wordLeftDistance(const Editor& ed);
Offset wordRightDistance(const Editor& ed);
// Up and down keep the cursor's display column.
Offset lineUpDistance(const Editor& ed);
Offset lineDownDistance(const Editor& ed);
// visibleLines - 2 lines up or down (none when the window shows two lines or fewer), then
// wantedColumn bytes into that line. Signed: on the first or last line the move may go the
// other way within the line.
std::int64_t pageUpDistance(const Editor& ed);
std::int64_t pageDownDistance(const Editor& ed);
// To the first non-blank byte of the line (negative when the cursor is beyond it).
std::int64_t firstNonBlankDistance(const Editor& ed);
// To just after the last non-blank byte of the line (negative inside trailing blanks).
std::int64_t lastNonBlankDistance(const Editor& ed);
// min(c, the length of the cursor's line): the largest column the line has.
std::uint32_t clampColumn(const Editor& ed, std::uint32_t c);
// Blanks Backspace removes when unindenting: 1 for a TAB before the cursor, else the spaces
// before the cursor back to the previous tab stop.
Offset blanksBeforeTabStop(const Editor& ed);
// Blanks Delete removes up to the next tab stop: 1 for a TAB at the cursor, else the spaces.
Offset blanksToTabStop(const Editor& ed);

} // namespace quillet

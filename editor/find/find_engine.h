// The two search engines on the current buffer: find forwards or backwards, then show the match.
//
// Both work on the current buffer (edit or error buffer) and on bytes. A match never includes
// the EOF character. On a match the cursor moves, the match is highlighted, Cut and Copy are
// enabled and the window scrolls so the match has context around it. Both take the editor lock.
#pragma once

#include "editor/core/text_buffer.h"

#include <cstddef>

namespace quillet {

struct Editor;

// Looks for the pattern at `start` and after. Found: the cursor goes behind the match and the
// block runs from the match start to the cursor. A pattern as long as the text (EOF character
// included) or longer, and an empty one, is never found.
bool findForward(Editor& ed, Offset start, const char* pattern, std::size_t length,
                 bool caseSensitive);
// Looks for the pattern starting before `start`. Found: the cursor goes to the match start and
// the block covers the match. Nothing is found from offset 0.
bool findBackward(Editor& ed, Offset start, const char* pattern, std::size_t length,
                  bool caseSensitive);

} // namespace quillet

// What the editing keys do: typing, Tab, Enter with auto indent, Backspace, Delete, back-tab.
#pragma once

#include <string_view>

namespace quillet {

struct Editor;

// Types one character (its bytes in the buffer's encoding) by insert or overtype mode.
void typeCharacter(Editor& ed, std::string_view character);
void typeTab(Editor& ed);
void typeEnter(Editor& ed);
void typeBackspace(Editor& ed);
// Ctrl+Tab: deletes the blanks up to the next tab stop (or the highlighted block).
void deleteToTabStop(Editor& ed);
// Shift+Tab: moves back to the previous tab stop over blanks; Ctrl+Shift+Tab deletes them too.
void backTab(Editor& ed, bool deleteToo);
// The Delete key: the highlighted block, else the character at the cursor.
void deleteKey(Editor& ed);

} // namespace quillet

// The key language of the editor's tests: key presses written as words, as the window system
// would report them ("a", "C-f", "S-Right", "A-KP1", "~Alt", "Space").
#pragma once

#include "editor/dispatch/key_translation.h"

#include <functional>
#include <string_view>

namespace editor_testing {

// The key press a word stands for: "a" types a, "C-f" is Ctrl+F, "S-Right" Shift+Right, "G-@"
// @ with AltGr, "A-KP1" Alt with keypad 1 (NumLock on), "~Alt" lets Alt go; named keys "Left",
// "PgDn", "Ins", "Del", "Bksp", "Tab", "BackTab", "Enter", "KpEnter", "Esc", "Space", "Alt",
// "F1" and the like. An unknown modifier letter throws std::invalid_argument.
quillet::KeyPress keyPress(std::string_view word);

// Calls `press` with each word's key press in turn (words are separated by blanks).
void forEachKeyPress(std::string_view words,
                     const std::function<void(const quillet::KeyPress&)>& press);

} // namespace editor_testing

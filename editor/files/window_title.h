// The main window's title: the program and the file's name, and the " *" mark of a modified buffer.
#pragma once

#include <string>

namespace quillet {

struct Editor;

// String-table entry 1, the program's name in the title.
inline constexpr const char* kProgramTitle = "Quillet";
inline constexpr const char* kUntitled = "UNTITLED";

// "Quillet - <full path>" of the current buffer ("UNTITLED" without a name); minimized "<name> -
// Quillet" with the name alone. " *" follows while the current buffer is modified.
std::string windowTitle(const Editor& ed, bool minimized);
// The title while the error buffer holds output that has no file name (a parse run's).
inline constexpr const char* kErrorListTitle = "View Error List";
// The title with the mark as the buffer's state asks: " *" added when it is modified and the title
// does not end in "*", the last two characters removed when it ends in "*" and it is not.
std::string refreshModifiedMark(const std::string& title, bool modified);

} // namespace quillet

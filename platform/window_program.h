// The window part of a program as an executable of its own, started only for window mode, so a
// run without a window loads no window library.
#pragma once

#include "return_codes.h"

#include <string>
#include <string_view>

namespace platform {

// The folder of the running program's executable (from /proc/self/exe); empty when unknown.
std::string programFolder();

// The window program `name`: beside the running program (a build tree), else in
// `installFolder` taken from the running program's folder (an installed tree, for example
// "../libexec/westholm"). Empty when it is in neither.
std::string findWindowProgram(std::string_view name, std::string_view installFolder);

// Replaces the running process by the window program `name` (found as above) with the same
// arguments and environment; argv[0] becomes the window program's path. Returns only when it
// could not: 2 when there is no such program, else the failed exec's code.
ReturnCode execWindowProgram(std::string_view name, std::string_view installFolder, char** argv,
                             std::string* path = nullptr);

// Whether a window can be shown: a display (X11 or Wayland) or a Qt platform is named.
bool displayAvailable();
// A program's window mode, started from its window-free front: without a display, says so on
// standard error as `program`; else replaces the running process by the window program as
// execWindowProgram does, and says why when it could not. Returns only then, with exit status 1.
int becomeWindowProgram(std::string_view program, std::string_view name,
                        std::string_view installFolder, char** argv);

} // namespace platform

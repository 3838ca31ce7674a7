// anvil's start, shared by its two programs: the Qt-free `anvil` (batch mode, and the start of
// the window program) and the window program itself.
#pragma once

#include "make/front/command_line.h"

#include <optional>
#include <string>

namespace anvil {

// The window program, started in place of `anvil` for window mode; installed in this folder
// relative to `anvil`'s own (a build tree has both in one folder).
inline constexpr char kWindowProgram[] = "anvil-window";

struct ProgramStart {
    CommandLine line;
    std::string runPath; // the current folder at start
};

// The command line (87 when it is bad) and the current folder (2 when it cannot be read); on
// failure the reason is on standard error and `exitCode` says how to end.
std::optional<ProgramStart> startProgram(int argc, char** argv, int& exitCode);

// Whether a window can be shown; says so on standard error when not.
bool displayAvailable();

// `anvil`: batch mode here; window mode is the window program, which replaces this process.
// `libraryFolder` is the suite's library folder (plug-ins) seen from the program's folder: each
// program passes its own, since the two are installed in different folders.
int runAnvil(int argc, char** argv, const char* libraryFolder);

} // namespace anvil

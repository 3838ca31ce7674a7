// anvil's command line: make file, variables file and the options, each given once.
#pragma once

#include "make/make_engine.h"
#include "platform/return_codes.h"

#include <optional>
#include <string>
#include <vector>

namespace anvil {

// Exit codes of the program.
inline constexpr int kExitBadCommandLine = platform::kExitBadCommandLine; // 87, as quillet
// No current folder, the make file did not load, or (batch mode) the plug-in named by -E could
// not be loaded or started.
inline constexpr int kExitNoProject = 2;
inline constexpr int kExitAborted = 255;

inline constexpr int kMaxJobs = 256;

struct CommandLine {
    std::string makeFile;       // first file name
    std::string variablesFile;  // second file name, or -V
    std::string includeFile;    // -I
    std::string pluginName;     // -E
    bool make = false;          // -R: make right after loading
    bool makeAll = false;       // -A: make all right after loading
    bool test = false;          // -T: every make is a test make
    bool minimized = false;     // -S
    bool exitAfterMake = false; // -X
    bool batch = false;         // -B: no window; the windows' texts go to standard error/output
    std::string backupTo;       // -K: batch mode backs the project up to this archive path
    std::string restoreFrom;    // -G: batch mode restores the project from this archive path
    int jobs = 0;               // -J<n>: commands of independent targets at once (0: not given)

    // The engine's share of the options.
    RunOptions runOptions() const;
};

struct ParsedCommandLine {
    std::optional<CommandLine> line; // empty when the command line is bad
    std::string error;               // what was wrong, for standard error
};

// Parses the arguments after the program's name. An option is "-" and a letter in either case;
// the value of -I, -V, -E, -K and -G follows the letter or is the next argument, and so does the
// number of -J (1 to kMaxJobs). Unknown letters are ignored; an option given twice, a third file
// name or a missing value makes the line bad, and so do -K and -G together or without -B.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);

// The statistics' "Run:" text: "Run: manual", or the options that start work by themselves.
std::string runOptionsText(const CommandLine& line);

} // namespace anvil

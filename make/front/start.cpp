// anvil's start: a bad command line ends with 87 before anything is shown, a current folder
// that cannot be read with 2; then batch mode, or the window program for window mode.
#include "make/front/start.h"

#include "make/front/batch_front.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/window_program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace anvil {

std::optional<ProgramStart> startProgram(int argc, char** argv, int& exitCode) {
    // Done first, before any message can go to standard error.
    platform::keepStandardStreamsOpen();
    // argv[0], the program's name, is left out; the parser sees only the arguments.
    std::vector<std::string> args(argv + 1, argv + argc);
    ParsedCommandLine parsed = parseCommandLine(args);
    if (!parsed.line) {
        std::fprintf(stderr, "anvil: %s\n", parsed.error.c_str());
        exitCode = kExitBadCommandLine;
        return std::nullopt;
    }
    // Checked here and not in parseCommandLine: only batch mode needs a make file on the command
    // line.
    if (parsed.line->batch && parsed.line->makeFile.empty()) {
        std::fputs("anvil: -B needs a make file\n", stderr);
        exitCode = kExitBadCommandLine;
        return std::nullopt;
    }
    // An empty string means the folder could not be read, and errno gives the reason printed.
    std::string cwd = platform::currentFolder();
    if (cwd.empty()) {
        std::fprintf(stderr, "anvil: cannot read the current folder: %s\n", std::strerror(errno));
        exitCode = kExitNoProject;
        return std::nullopt;
    }
    return ProgramStart{std::move(*parsed.line), std::move(cwd)};
}

// The message is printed only when there is no display.
bool displayAvailable() {
    if (platform::displayAvailable()) return true;
    std::fputs("anvil: there is no display; use -B to work without a window\n", stderr);
    return false;
}

int runAnvil(int argc, char** argv, const char* libraryFolder) {
    int exitCode = 0;
    std::optional<ProgramStart> start = startProgram(argc, argv, exitCode);
    if (!start) return exitCode;
    // Batch mode's own exit code becomes the program's.
    if (start->line.batch) return runBatch(start->line, start->runPath, libraryFolder);
    return platform::becomeWindowProgram("anvil", kWindowProgram, ANVIL_WINDOW_FOLDER, argv);
}

} // namespace anvil

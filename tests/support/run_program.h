// Runs a built program as a child process and collects its output and exit status.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
    int exitCode = -1; // the exit status, or 128 + signal number
    std::string out;   // standard output
    std::string err;   // standard error
};

// Runs `argv` (argv[0] is the program's path) in `workDir` (when not empty), with `input`
// on standard input through a pipe.
ProgramResult runProgram(const std::vector<std::string>& argv, const std::string& input = {},
                         const std::string& workDir = {});

// Runs `argv` in `workDir` (when not empty) without input and sends it SIGINT once `marker` has
// appeared on its standard output or standard error. `secondsAfterSignal` (may be null) gets
// the time from the signal to the program's end, or a negative number when no signal was sent.
// A program that has not ended a minute after the signal (or, without the marker, a minute after
// its last output) is killed, so a hang fails the test instead of stopping the suite.
ProgramResult interruptWhenSeen(const std::vector<std::string>& argv, const std::string& workDir,
                                const std::string& marker, double* secondsAfterSignal = nullptr);

} // namespace testing_support

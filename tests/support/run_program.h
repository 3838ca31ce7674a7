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

} // namespace testing_support

// The quipc program: command line, source and output files, console messages, exit code.
#pragma once

namespace quipc {

// Runs the compiler as the program does; returns the exit code (0 success, 1 otherwise).
int runQuipc(int argc, char** argv);

} // namespace quipc

// Timing helpers shared by the benchmark drivers: wall-clock milliseconds, medians, and timing a
// reference command in the C locale.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The median of the figures (the upper one of the middle two for an even count).
double median(std::vector<double> figures);

// Runs `args` (args[0] looked up on PATH) in the C locale, with its standard output collected
// into `output` when that is not null (else thrown away). Returns the wall time in ms, or -1
// when the command could not run or did not exit with 0 or 1.
double timeCommand(const std::vector<std::string>& args, std::string* output = nullptr);

// Runs `argv` (argv[0] looked up on PATH when it holds no "/") in `folder` as a whole process with this process's environment,
// both streams collected into `output` when that is not null (else thrown away). Returns its
// wall time in ms; a program that cannot start ends the benchmark.
double timeProcess(const std::vector<std::string>& argv, const std::string& folder,
                   std::string* output = nullptr);

struct Timing {
    double best = 0;
    double median = 0;
};
Timing summarise(const std::vector<double>& ms);

// A whole file's bytes ("" when it cannot be read), and a file written whole.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// A new temporary folder with home, config, runtime and tmp folders in it, which HOME,
// XDG_CONFIG_HOME, XDG_RUNTIME_DIR and TMP then name (and LC_ALL=C), so a program run from a
// benchmark reads no setting of the machine's; "" when it cannot be made.
std::string privateFolder();
// True when `program` is an executable in one of PATH's folders.
bool onPath(const char* program);

} // namespace bench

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

} // namespace bench

// Runs the jobs of a parallel make: up to n at once, each a shell in its own process group.
#pragma once

#include "job_graph.h"

#include "platform/process.h"
#include "platform/return_codes.h"

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace anvil {

struct JobRunRequest {
    int slots = 1;                                   // jobs at most at once
    platform::Capture capture = platform::Capture::Both;
    std::string folderPrefix; // the jobs' scripts go into a new private folder "<prefix>XXXXXX"
    const std::atomic<bool>* stop = nullptr;          // set: every running job is stopped
};

struct JobRunEvents {
    std::function<void(const Job&)> started;
    // A job ended: its whole output and its exit status (128 + signal for a killed one).
    std::function<void(const Job&, std::string_view output, int status)> ended;
    // A job's script could not be written or its shell not started; no job starts after it.
    std::function<void(const Job&, platform::ReturnCode code)> failedToStart;
};

struct JobRunResult {
    int status = 0;           // the first failing job's exit status, else 0
    bool complete = true;     // every job ran
    platform::ReturnCode folderError = platform::rc::NoError; // the script folder failed
};

// Starts a job once every job in its `after` list has ended, the lowest in text order first.
// After the first failure no job starts; the running ones finish and their output is shown.
// A set stop flag stops every running job's whole process group. Output of a job reaches
// `ended` whole, in the order the jobs end. Sequence points without text run no process.
JobRunResult runJobs(const std::vector<Job>& jobs, const JobRunRequest& request,
                     const JobRunEvents& events);

} // namespace anvil

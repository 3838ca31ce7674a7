// One piece of work at a time on a thread of its own, with its ending handled on the GUI thread.
#pragma once

#include <functional>
#include <thread>

class QObject;

namespace anvil {

// Each job gets a new thread (passes, and a make's run with its session); the GUI thread learns
// of its end through a posted call, joins the thread and then runs the job's follow-up. Every
// call but the constructor's is for the GUI thread.
class JobRunner {
public:
    explicit JobRunner(QObject* context) : context_(context) {}
    ~JobRunner() { wait(); }
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    // False (and nothing starts) while a job runs.
    bool start(std::function<void()> work, std::function<void()> done);
    bool running() const { return thread_.joinable(); }
    // Waits for a running job without its follow-up (shut-down).
    void wait();

private:
    QObject* context_;
    std::thread thread_;
};

} // namespace anvil

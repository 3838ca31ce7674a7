// Waiting in tests for something observable, with a deadline: never a fixed sleep and a look.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace testing_support {

// Asks `done` until it answers true or `deadline` has passed; returns its last answer. Between
// asks it lets the pump that a test program set (the Qt fixture's event loop) run, else it
// yields for a millisecond.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds deadline = std::chrono::seconds(10));
inline bool waitUntil(const std::function<bool()>& done, int milliseconds) {
    return waitUntil(done, std::chrono::milliseconds(milliseconds));
}

// Lets `pump` run between the asks of waitUntil (the Qt fixture sets one that processes events).
void setWaitPump(std::function<void()> pump);

// While one lives, waitUntil does not run the pump: the test stands for a GUI thread that is busy
// elsewhere and must not carry out what workers post to it.
class PumpPaused {
public:
    PumpPaused();
    ~PumpPaused();
    PumpPaused(const PumpPaused&) = delete;
    PumpPaused& operator=(const PumpPaused&) = delete;

private:
    std::function<void()> saved_;
};

// The process id a program wrote into the file at `path` as `echo $!` writes it (digits and a
// line end), or 0 while the file holds no whole one yet: a test waits until it is there, and
// never reads half a number or throws on an empty file.
pid_t pidInFile(const std::string& path);

// True when process `pid` no longer exists or is a zombie waiting for whoever adopted it.
bool processGone(pid_t pid);

// Waits until process `pid` is gone (see processGone); false when it still runs at the deadline.
bool waitProcessGone(pid_t pid, std::chrono::milliseconds deadline = std::chrono::seconds(10));

} // namespace testing_support

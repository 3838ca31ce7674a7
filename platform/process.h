// Child sessions: programs run in their own process group with their output captured on a pipe.
#pragma once

#include "return_codes.h"

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace platform {

// Which of the child's standard streams go to the capture pipe; the others go to /dev/null.
enum class Capture { None, Stdout, Stderr, Both };

struct SessionRequest {
    std::vector<std::string> argv; // argv[0] is looked up on PATH when it holds no "/"
    std::string workDir;           // empty: the caller's current folder
    Capture capture = Capture::Both;
};

// One child process in a new process group, standard input from /dev/null. Every descriptor of
// ours is close-on-exec, so the child gets only its three standard streams.
class Session {
public:
    Session() = default;
    ~Session(); // stops a child still running and reaps it
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ReturnCode start(const SessionRequest& request);
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Copies the child's output to `sink` as it arrives until the child has ended and its
    // output is drained: after the end, reading goes on only while data keeps coming, at most
    // two seconds, so a background grandchild holding the pipe cannot hang the capture.
    // `stopRequested` (may be empty) is asked between reads, at least every poll interval; once
    // it answers true the session is stopped. Returns the exit status (128 + signal number for a
    // killed child).
    int capture(const std::function<void(std::string_view)>& sink,
                const std::function<bool()>& stopRequested);
    // The same with a flag as the stop request (may be null).
    int capture(const std::function<void(std::string_view)>& sink,
                const std::atomic<bool>* stopRequested = nullptr);

    // Sends SIGTERM to the process group, then SIGKILL after two seconds if it is still there.
    void stop();
    // Waits for the child to end; returns its exit status (128 + signal for a killed child).
    int wait();

private:
    pid_t pid_ = -1;
    int outFd_ = -1;
    int status_ = -1;
    bool reaped_ = false;
};

// Starts `argv` as an independent session (setsid), not waited for. Returns 0 or a return code.
ReturnCode startDetached(const std::vector<std::string>& argv);

// Runs "/bin/sh -c command" as a session; a convenience for callers that hold a command line.
SessionRequest shellCommand(std::string command, Capture capture = Capture::Both);

} // namespace platform

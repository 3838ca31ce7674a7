// Exit lists: routines run once when the process ends normally or is asked to end by a signal.
#pragma once

#include <functional>
#include <memory>

namespace platform {

using ExitRoutine = std::function<void()>;

// Adds a routine; routines run in the order they were added. Returns an id for removal (never 0).
int addExitRoutine(ExitRoutine routine);
// Removes a routine that has not run yet; false when the id is unknown.
bool removeExitRoutine(int id);
// Runs every registered routine once, in order, and forgets each as it starts; a routine added
// while the list runs runs too. Safe to call more than once, from any thread and from inside a
// routine (the inner call runs what is left).
void runExitList();

// Runs the exit list at normal exit (atexit) and turns SIGTERM, SIGINT and SIGHUP into a byte on a
// self-pipe; the handler does nothing else. The event loop watches exitSignalFd() and, when it is
// readable, calls takeExitSignal() and shuts down (running the exit list). A second such signal
// takes the default action, so a program that stopped reading can still be ended. Idempotent.
void installExitHandling();
// The read end of the self-pipe (non-blocking, close-on-exec); -1 before installExitHandling().
int exitSignalFd();
// The number of a signal that arrived and was not taken yet, or 0.
int takeExitSignal();

// A program without an event loop (a batch run): while an InterruptOnExitSignals lives, each
// SIGTERM, SIGINT or SIGHUP calls its routine on a watcher thread of its own; afterwards signals
// call nothing. Installs the exit handling (so a second signal still ends the program). The
// watcher is never waited for: nothing hands over between threads on the way of the work.
class InterruptOnExitSignals {
public:
    explicit InterruptOnExitSignals(std::function<void()> interrupt);
    ~InterruptOnExitSignals();
    InterruptOnExitSignals(const InterruptOnExitSignals&) = delete;
    InterruptOnExitSignals& operator=(const InterruptOnExitSignals&) = delete;

    struct Target;

private:
    std::shared_ptr<Target> target_;
};

} // namespace platform

// Exit lists: routines kept in order, run once; signals reach the event loop through a self-pipe.
#include "exit_list.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

namespace {

// The mutex guards both members. Ids come from nextId, which starts at 1 and only grows, so an id
// is never 0 and never reused after its routine has run or been removed.
struct ExitList {
    std::mutex mutex;
    std::vector<std::pair<int, ExitRoutine>> routines;
    int nextId = 1;
};

// Never destroyed: routines may still run from atexit after static objects have gone.
ExitList& exitList() {
    static ExitList* list = new ExitList;
    return *list;
}

// These are atomic because the signal handler reads pipeWrite. Both stay -1 until
// installExitHandling has made the pipe; until then the handler writes nothing.
std::atomic<int> pipeRead{-1};
std::atomic<int> pipeWrite{-1};

// errno is saved and restored because write may change it under the interrupted code. The pipe is
// non-blocking, so a full pipe drops the byte instead of hanging the handler. The signal number
// goes into one byte, which holds 15, 2 and 1.
extern "C" void onExitSignal(int signal) {
    int saved = errno;
    unsigned char byte = static_cast<unsigned char>(signal);
    int fd = pipeWrite.load(std::memory_order_relaxed);
    if (fd >= 0) {
        ssize_t ignored = ::write(fd, &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

extern "C" void runExitListAtExit() {
    runExitList();
}

} // namespace

int addExitRoutine(ExitRoutine routine) {
    ExitList& list = exitList();
    std::lock_guard<std::mutex> lock(list.mutex);
    int id = list.nextId++;
    list.routines.emplace_back(id, std::move(routine));
    return id;
}

bool removeExitRoutine(int id) {
    ExitList& list = exitList();
    std::lock_guard<std::mutex> lock(list.mutex);
    for (auto it = list.routines.begin(); it != list.routines.end(); ++it) {
        if (it->first == id) {
            list.routines.erase(it);
            return true;
        }
    }
    return false;
}

void runExitList() {
    ExitList& list = exitList();
    // Each round takes the current front instead of walking the vector. A routine added during the
    // run is therefore reached, and one removed before its turn never starts.
    for (;;) {
        ExitRoutine routine;
        {
            // One at a time, unlocked while it runs: a routine may add or remove others.
            std::lock_guard<std::mutex> lock(list.mutex);
            if (list.routines.empty()) return;
            routine = std::move(list.routines.front().second);
            list.routines.erase(list.routines.begin());
        }
        // An empty std::function is skipped, not called.
        if (routine) routine();
    }
}

void installExitHandling() {
    static std::once_flag once;
    std::call_once(once, [] {
        int fds[2];
        if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
            pipeRead.store(fds[0]);
            pipeWrite.store(fds[1]);
        }
        // call_once registers the atexit hook only once. SA_RESETHAND puts the default action back
        // after the first delivery, so a second signal ends the process. SA_RESTART resumes slow
        // calls that the signal interrupted.
        std::atexit(runExitListAtExit);
        struct sigaction action = {};
        action.sa_handler = onExitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(signal, &action, nullptr);
    });
}

int exitSignalFd() {
    return pipeRead.load();
}

// The read end is non-blocking, so an empty pipe makes read fail with EAGAIN and this returns 0.
// Only EINTR is retried.
int takeExitSignal() {
    int fd = pipeRead.load();
    if (fd < 0) return 0;
    unsigned char byte = 0;
    ssize_t n;
    do {
        n = ::read(fd, &byte, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1 ? int(byte) : 0;
}

// What the watcher calls: the routine while its owner lives, nothing afterwards.
struct InterruptOnExitSignals::Target {
    std::mutex mutex;
    std::function<void()> interrupt;
};

namespace {

// The thread keeps its own shared_ptr, so Target outlives the InterruptOnExitSignals. Draining
// every byte turns a burst of signals into a single call. Holding the lock during the call lets
// the destructor wait for a running call.
void watchExitSignals(std::shared_ptr<InterruptOnExitSignals::Target> target) {
    for (;;) {
        pollfd fd{exitSignalFd(), POLLIN, 0};
        if (::poll(&fd, 1, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The loop stops at the first 0, either an empty pipe or a read error.
        while (takeExitSignal() != 0) {
        }
        std::lock_guard<std::mutex> lock(target->mutex);
        if (target->interrupt) target->interrupt();
    }
}

} // namespace

InterruptOnExitSignals::InterruptOnExitSignals(std::function<void()> interrupt)
    : target_(std::make_shared<Target>()) {
    target_->interrupt = std::move(interrupt);
    installExitHandling();
    std::thread(watchExitSignals, target_).detach();
}

// The lock is taken before clearing the routine. When this returns, no call is in progress and
// none starts later; the detached thread itself keeps running.
InterruptOnExitSignals::~InterruptOnExitSignals() {
    std::lock_guard<std::mutex> lock(target_->mutex);
    target_->interrupt = nullptr;
}

} // namespace platform

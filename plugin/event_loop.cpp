// The plug-in thread's loop: poll on the queue's eventfd and the listener's socket.
#include "plugin/event_loop.h"

#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace anvbuild {

// Non-blocking, so the read in runQueued returns at once when poll woke for a timer or the
// listener and nothing was posted.
EventLoop::EventLoop() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

EventLoop::~EventLoop() {
    if (wake_ >= 0) ::close(wake_);
}

void EventLoop::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        // Once the loop has ended, posted tasks are dropped.
        if (ended_) return;
        queue_.push_back(std::move(task));
    }
    std::uint64_t one = 1;
    // Adds 1 to the eventfd counter, which makes it readable and wakes poll.
    [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
}

void EventLoop::requestStop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
}

void EventLoop::after(int ms, std::function<void()> task) {
    timers_.emplace(Clock::now() + std::chrono::milliseconds(ms), std::move(task));
}

// Runs what is queued; false once a stop was requested (what was queued before it has run).
bool EventLoop::runQueued() {
    std::uint64_t count = 0;
    // One read resets the counter. The loop below then drains every queued task.
    [[maybe_unused]] ssize_t n = ::read(wake_, &count, sizeof count);
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) {
                if (stopRequested_) ended_ = true;
                // A stop takes effect only once the queue is empty. `ended_` is set under the
                // lock, so later posts are dropped.
                return !stopRequested_;
            }
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // The task runs outside the lock, so it can post.
        task();
    }
}

int EventLoop::msToNextTimer() {
    if (timers_.empty()) return -1;
    // Rounding up means poll does not wake before the timer is due: 0.3 ms left gives 1, not a
    // busy 0.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(timers_.begin()->first - Clock::now());
    return wait.count() < 0 ? 0 : static_cast<int>(wait.count());
}

void EventLoop::runDueTimers() {
    const Clock::time_point now = Clock::now();
    // The task is taken out before it runs, so a task that calls `after` does not disturb this
    // loop.
    while (!timers_.empty() && timers_.begin()->first <= now) {
        std::function<void()> task = std::move(timers_.begin()->second);
        timers_.erase(timers_.begin());
        task();
    }
}

void EventLoop::run(platform::WindowListener* listener,
                    const platform::WindowListener::Handler& handler) {
    for (;;) {
        pollfd fds[2] = {{wake_, POLLIN, 0}, {-1, POLLIN, 0}};
        if (listener && listener->listening()) fds[1].fd = listener->fd();
        int ready = ::poll(fds, 2, msToNextTimer());
        // EINTR counts as a wakeup with nothing ready.
        if (ready < 0 && errno != EINTR) break;
        if (!runQueued()) break;
        if (ready > 0 && (fds[1].revents & POLLIN)) listener->dispatch(handler);
        runDueTimers();
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
    queue_.clear();
    timers_.clear();
}

} // namespace anvbuild

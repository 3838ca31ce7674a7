// The plug-in thread's message queue: tasks posted from any thread, timers, and the list
// window's socket on the window bus, all carried out on the one thread that runs the loop.
#pragma once

#include "platform/window_link.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace anvbuild {

class EventLoop {
public:
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Queues `task` (any thread); nothing is queued once the loop has ended.
    void post(std::function<void()> task);
    // Runs `task` after `ms` milliseconds (the loop's thread only).
    void after(int ms, std::function<void()> task);
    // Ends the loop once what is queued now has run (any thread).
    void requestStop();

    // Carries out tasks, timers and the listener's messages (when `listener` listens) until a
    // stop is requested.
    void run(platform::WindowListener* listener, const platform::WindowListener::Handler& handler);

private:
    using Clock = std::chrono::steady_clock;
    bool runQueued();
    int msToNextTimer();
    void runDueTimers();

    int wake_ = -1; // an eventfd: readable while something is queued
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    bool stopRequested_ = false;
    bool ended_ = false;
    std::multimap<Clock::time_point, std::function<void()>> timers_;
};

} // namespace anvbuild

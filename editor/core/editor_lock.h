// The editor lock: one lock guarding both buffers, so no two threads change or read them at once.
//
// Whoever touches the buffers holds it: the window thread around each key, command and paint,
// the script thread around each command, the De-Tab worker around each batch. The editing
// operations and the undo commands also take it themselves, so one call is always safe. It may
// be taken again by the thread that holds it. It is never held while waiting for another
// thread: code that waits releases it for the wait with `Released`.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace quillet {

class EditorLock {
public:
    void lock();
    void unlock();
    bool try_lock();
    bool heldByThisThread() const;

    using Guard = std::lock_guard<EditorLock>;

    // Releases every hold of the calling thread for its lifetime and takes them back after.
    class Released {
    public:
        explicit Released(EditorLock& lock);
        ~Released();
        Released(const Released&) = delete;
        Released& operator=(const Released&) = delete;

    private:
        EditorLock& lock_;
        unsigned depth_;
    };

private:
    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    unsigned depth_ = 0; // only touched by the owner
};

} // namespace quillet

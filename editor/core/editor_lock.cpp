// The editor lock: a mutex that its holder may take again, and a scope that lets go of it.
#include "editor/core/editor_lock.h"

namespace quillet {

void EditorLock::lock() {
    auto self = std::this_thread::get_id();
    // A thread that already owns the lock only deepens the nesting, without touching the mutex.
    // Only the owning thread can have stored its own id, so the relaxed read cannot wrongly match.
    if (owner_.load(std::memory_order_relaxed) == self) {
        ++depth_;
        return;
    }
    mutex_.lock();
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
}

bool EditorLock::try_lock() {
    auto self = std::this_thread::get_id();
    if (owner_.load(std::memory_order_relaxed) == self) {
        ++depth_;
        return true;
    }
    if (!mutex_.try_lock()) return false;
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
    return true;
}

void EditorLock::unlock() {
    // Only the outermost unlock clears the owner and frees the mutex.
    if (--depth_ == 0) {
        owner_.store(std::thread::id{}, std::memory_order_relaxed);
        mutex_.unlock();
    }
}

bool EditorLock::heldByThisThread() const {
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

// Gives up every nesting level at once and saves the depth for the destructor. A thread that does
// not hold the lock saves 0, and the destructor then does nothing.
EditorLock::Released::Released(EditorLock& lock) : lock_(lock), depth_(0) {
    if (!lock_.heldByThisThread()) return;
    depth_ = lock_.depth_;
    lock_.depth_ = 0;
    lock_.owner_.store(std::thread::id{}, std::memory_order_relaxed);
    lock_.mutex_.unlock();
}

EditorLock::Released::~Released() {
    if (depth_ == 0) return;
    // Takes the mutex back and restores the saved nesting depth.
    lock_.mutex_.lock();
    lock_.owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    lock_.depth_ = depth_;
}

} // namespace quillet

// The editor lock: re-entry by its holder, exclusion of other threads, and letting go for a wait.
#include "editor/core/editor_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using quillet::EditorLock;

// Tries the lock from a fresh thread and joins that thread, so the result shows whether the holder
// excludes others. A successful take is released at once.
bool otherThreadCanTake(EditorLock& lock) {
    bool took = false;
    std::thread other([&] {
        took = lock.try_lock();
        if (took) lock.unlock();
    });
    other.join();
    return took;
}

TEST(EditorLock, HolderMayTakeItAgain) {
    EditorLock lock;
    EditorLock::Guard outer(lock);
    {
        EditorLock::Guard inner(lock);
        EXPECT_TRUE(lock.heldByThisThread());
    }
    EXPECT_TRUE(lock.heldByThisThread());
    EXPECT_FALSE(otherThreadCanTake(lock));
}

TEST(EditorLock, ReleasedLetsOtherThreadsInAndTakesEveryHoldBack) {
    EditorLock lock;
    lock.lock();
    lock.lock();
    {
        // Released gives up both of this thread's holds for its scope and takes both back on exit,
        // which is why two unlocks follow.
        EditorLock::Released waiting(lock);
        EXPECT_FALSE(lock.heldByThisThread());
        EXPECT_TRUE(otherThreadCanTake(lock));
    }
    EXPECT_TRUE(lock.heldByThisThread());
    lock.unlock();
    EXPECT_FALSE(otherThreadCanTake(lock));
    lock.unlock();
    EXPECT_TRUE(otherThreadCanTake(lock));
}

TEST(EditorLock, ReleasedWithoutHoldingDoesNothing) {
    EditorLock lock;
    { EditorLock::Released nothing(lock); }
    EXPECT_FALSE(lock.heldByThisThread());
    EXPECT_TRUE(otherThreadCanTake(lock));
}

} // namespace

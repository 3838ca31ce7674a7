// A growable area in reserved memory, committed page by page at its end as it fills.
#pragma once

#include "platform/region.h"

#include <atomic>
#include <cstddef>

namespace anvil {

class GrowArea;

// Told when an area is about to commit near the end of its reserve, and when a commit fails.
// commitFailed() is expected not to return normally (the engine ends the program's work).
class AreaObserver {
public:
    virtual ~AreaObserver() = default;
    virtual void lowMemory(const GrowArea& area) = 0;
    virtual void commitFailed(const GrowArea& area, platform::ReturnCode code) = 0;
};

// Commits stay this far below the reserve without a warning.
inline constexpr std::size_t kLowMemoryMargin = 131072;

class GrowArea {
public:
    explicit GrowArea(const char* label) : label_(label) {}
    GrowArea(const GrowArea&) = delete;
    GrowArea& operator=(const GrowArea&) = delete;

    platform::ReturnCode reserve(std::size_t size, AreaObserver* observer);

    // Makes sure the first `bytes` bytes are committed. Growing by n bytes commits
    // (n / 4096) + 1 pages at the end of the committed part, after a low-memory warning when
    // that reaches the last 128 KB of the reserve. False when the commit failed (the observer
    // was told first).
    bool ensure(std::size_t bytes) {
        return bytes <= committed_.load(std::memory_order_relaxed) || grow(bytes);
    }
    // Gives every committed page back.
    void decommitAll();

    char* base() const { return region_.base(); }
    std::size_t reserved() const { return region_.size(); }
    std::size_t committed() const { return committed_.load(std::memory_order_relaxed); }
    // The part in use, as its owner reports it (shown in the statistics).
    std::size_t used() const { return used_.load(std::memory_order_relaxed); }
    void setUsed(std::size_t n) { used_.store(n, std::memory_order_relaxed); }
    const char* label() const { return label_; }

    // Tests make every later commit fail with `code`.
    void failCommitsWith(platform::ReturnCode code) { region_.failCommitsWith(code); }

private:
    bool grow(std::size_t bytes);

    const char* label_;
    platform::Region region_;
    AreaObserver* observer_ = nullptr;
    // Read by the statistics from any thread while the worker changes them.
    std::atomic<std::size_t> committed_{0};
    std::atomic<std::size_t> used_{0};
};

} // namespace anvil

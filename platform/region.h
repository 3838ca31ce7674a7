// Reserved memory regions: address space reserved once, committed and decommitted by pages.
#pragma once

#include "return_codes.h"

#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr std::size_t kPageSize = 4096;

// `bytes` rounded up to whole pages.
inline constexpr std::uint64_t wholePages(std::uint64_t bytes) {
    return (bytes + kPageSize - 1) / kPageSize * kPageSize;
}

// The largest private allocation the suite plans with (14 GiB); the editor divides it by 7,
// the make utility by 16, the build plug-in by 8.
inline constexpr std::uint64_t kMaxPrivateMemory = 14ull << 30;

// A block of address space that never moves. Pages are committed from any page-aligned offset;
// committed pages are readable and writable, never executable.
class Region {
public:
    Region() = default;
    ~Region();
    Region(Region&& other) noexcept;
    Region& operator=(Region&& other) noexcept;
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    // Reserves `size` bytes (rounded up to whole pages) without committing any.
    ReturnCode reserve(std::size_t size);
    // Commits `bytes` (rounded up to whole pages) at the page-aligned `offset`.
    ReturnCode commit(std::size_t offset, std::size_t bytes);
    // Gives pages back: their contents are lost and touching them faults again.
    ReturnCode decommit(std::size_t offset, std::size_t bytes);
    // Releases the whole reservation.
    void release();

    char* base() const { return base_; }
    std::size_t size() const { return size_; }
    bool reserved() const { return base_ != nullptr; }

    // Tests may make every later commit fail with the given code (0 turns that off).
    void failCommitsWith(ReturnCode code) { failCommits_ = code; }

private:
    char* base_ = nullptr;
    std::size_t size_ = 0;
    ReturnCode failCommits_ = 0;
};

} // namespace platform

// The build memory: the text of one build directive as it is put together, in a reserved region
// committed by whole pages as the text grows and given back when it shrinks.
#pragma once

#include "platform/region.h"
#include "platform/return_codes.h"

#include <atomic>
#include <cstddef>
#include <string_view>

namespace anvbuild {

// What stays uncommitted at the top of the region: growth beyond it fails with 8.
inline constexpr std::size_t kBuildMemoryReserve = 128 * 1024;

class BuildMemory {
public:
    // Reserves `size` bytes, none committed.
    platform::ReturnCode reserve(std::size_t size);
    void release();
    bool reserved() const { return region_.reserved(); }

    // Replaces the text; on failure the text is left as it was.
    platform::ReturnCode assign(std::string_view text);
    // Appends to the text; on failure the text is left as it was.
    platform::ReturnCode append(std::string_view text);
    // Empties the text and gives back every whole page it no longer needs.
    platform::ReturnCode trim();

    // The text, NUL-terminated (empty when nothing is committed).
    const char* text() const { return length_ ? region_.base() : ""; }
    std::size_t length() const { return length_.load(); }
    std::size_t committed() const { return committed_.load(); }
    // Tests make commits fail.
    platform::Region& region() { return region_; }

private:
    // Commits what `bytes` and a NUL need.
    platform::ReturnCode ensure(std::size_t bytes);

    platform::Region region_;
    // Read by the statistics from another thread.
    std::atomic<std::size_t> length_{0};
    std::atomic<std::size_t> committed_{0};
};

} // namespace anvbuild

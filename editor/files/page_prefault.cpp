// The loader's page prefault: fills committed pages a step ahead of the text being written.
#include "editor/files/page_prefault.h"

#include <algorithm>

#include <sys/mman.h>

namespace quillet {

namespace {

// Below this the requests cost more than they save.
constexpr std::uint64_t kSmallest = 16 << 20;
// One request fills this much: few enough requests for a gigabyte (32), small enough that the
// pages filled are written by the loader while they are still fresh.
constexpr std::uint64_t kStep = 32 << 20;

} // namespace

PagePrefault::PagePrefault(char* text, std::uint64_t bytes)
    : text_(text), active_(bytes >= kSmallest) {}

void PagePrefault::ahead(std::uint64_t end, std::uint64_t committed) {
#if defined(MADV_POPULATE_WRITE)
    while (active_ && filled_ < end && filled_ < committed) {
        const std::uint64_t n = std::min(kStep, committed - filled_);
        if (::madvise(text_ + filled_, n, MADV_POPULATE_WRITE) != 0) {
            active_ = false;
            break;
        }
        filled_ += n;
    }
#else
    (void)end, (void)committed, (void)text_, (void)active_;
#endif
}

} // namespace quillet

// The loader's page prefault: populates committed pages a few megabytes at a time.
#include "editor/files/page_prefault.h"

#include <algorithm>

#include <sys/mman.h>

namespace quillet {

namespace {

// Below this the helper costs more than it saves.
constexpr std::uint64_t kSmallest = 16 << 20;
constexpr std::uint64_t kStep = 4 << 20;

} // namespace

PagePrefault::PagePrefault(char* text, std::uint64_t bytes) {
#if defined(MADV_POPULATE_WRITE)
    if (bytes < kSmallest) return;
    helper_ = std::thread([this, text, bytes] {
        // Pages the loader reached first are left as they are; a system without this request
        // (or short of memory) ends the helper, and the loader's own writes fill the pages.
        for (std::uint64_t at = 0; at < bytes && !stop_.load(std::memory_order_relaxed);
             at += kStep) {
            if (::madvise(text + at, std::min(kStep, bytes - at), MADV_POPULATE_WRITE) != 0) break;
        }
    });
#else
    (void)text, (void)bytes;
#endif
}

PagePrefault::~PagePrefault() {
    stop_.store(true, std::memory_order_relaxed);
    if (helper_.joinable()) helper_.join();
}

} // namespace quillet

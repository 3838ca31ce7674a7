// Fills the pages of a large text ahead of the loader, on a helper thread, so that the system's
// clearing of new pages runs alongside the reading instead of after each page is first written.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace quillet {

class PagePrefault {
public:
    // Starts on [text, text + bytes) when the range is large; the pages must be committed.
    PagePrefault(char* text, std::uint64_t bytes);
    // Stops at the next step and waits for the helper.
    ~PagePrefault();
    PagePrefault(const PagePrefault&) = delete;
    PagePrefault& operator=(const PagePrefault&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread helper_;
};

} // namespace quillet

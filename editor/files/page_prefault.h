// Fills the pages of a large text just ahead of the loader, a few tens of megabytes at a time, so
// that the system clears each large page in one request instead of at the loader's first write.
// It runs on the loader's own thread as the reading goes: nothing races the loader for the pages
// or for a processor, so a large load costs the same from one run to the next.
#pragma once

#include <cstdint>

namespace quillet {

class PagePrefault {
public:
    // Works on [text, text + bytes) when the range is large; smaller texts are left to the
    // loader's own writes.
    PagePrefault(char* text, std::uint64_t bytes);

    // Makes sure the pages up to `end` (within the `committed` bytes) are filled. A system
    // without the request (or short of memory) ends the prefault; the loader's writes then fill
    // the pages.
    void ahead(std::uint64_t end, std::uint64_t committed);

private:
    char* text_;
    bool active_;
    std::uint64_t filled_ = 0;
};

} // namespace quillet

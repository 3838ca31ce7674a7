// The build memory's growth and shrinking by whole pages.
#include "plugin/build_memory.h"

#include <cstring>

namespace anvbuild {

namespace rc = platform::rc;

platform::ReturnCode BuildMemory::reserve(std::size_t size) {
    release();
    return region_.reserve(size);
}

void BuildMemory::release() {
    region_.release();
    length_ = 0;
    committed_ = 0;
}

platform::ReturnCode BuildMemory::ensure(std::size_t bytes) {
    if (!region_.reserved()) return rc::NotEnoughMemory;
    std::size_t committed = committed_.load();
    if (bytes + 1 <= committed) return rc::NoError;
    std::size_t wanted = platform::wholePages(bytes + 1);
    // The top of the region stays free: a text that would reach it is refused.
    if (bytes + 1 < bytes || region_.size() < kBuildMemoryReserve ||
        wanted >= region_.size() - kBuildMemoryReserve)
        return rc::NotEnoughMemory;
    platform::ReturnCode code = region_.commit(committed, wanted - committed);
    if (code == rc::NoError) committed_ = wanted;
    return code;
}

platform::ReturnCode BuildMemory::assign(std::string_view text) {
    platform::ReturnCode code = ensure(text.size());
    if (code != rc::NoError) return code;
    std::memcpy(region_.base(), text.data(), text.size());
    region_.base()[text.size()] = '\0';
    length_ = text.size();
    return rc::NoError;
}

platform::ReturnCode BuildMemory::append(std::string_view text) {
    std::size_t length = length_.load();
    platform::ReturnCode code = ensure(length + text.size());
    if (code != rc::NoError) return code;
    std::memcpy(region_.base() + length, text.data(), text.size());
    region_.base()[length + text.size()] = '\0';
    length_ = length + text.size();
    return rc::NoError;
}

platform::ReturnCode BuildMemory::trim() {
    length_ = 0;
    if (committed_.load() == 0) return rc::NoError;
    region_.base()[0] = '\0';
    // One page stays for the next text; the rest goes back when a whole page is free.
    std::size_t keep = platform::kPageSize, committed = committed_.load();
    if (committed < keep + platform::kPageSize) return rc::NoError;
    platform::ReturnCode code = region_.decommit(keep, committed - keep);
    if (code == rc::NoError) committed_ = keep;
    return code;
}

} // namespace anvbuild

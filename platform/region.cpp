// Reserved memory regions on mmap: PROT_NONE reservations, mprotect to commit, madvise to give back.
#include "region.h"

#include <cerrno>
#include <utility>

#include <sys/mman.h>

namespace platform {

// Unmaps the reservation, if any.
Region::~Region() { release(); }

// The source is left empty, so its destructor unmaps nothing; the test failure code is copied, not
// cleared.
Region::Region(Region&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)), size_(std::exchange(other.size_, 0)),
      failCommits_(other.failCommits_) {}

Region& Region::operator=(Region&& other) noexcept {
    if (this != &other) {
        release();
        base_ = std::exchange(other.base_, nullptr);
        size_ = std::exchange(other.size_, 0);
        failCommits_ = other.failCommits_;
    }
    return *this;
}

ReturnCode Region::reserve(std::size_t size) {
    // Any earlier reservation is dropped first, even when the call then fails.
    release();
    if (size == 0) return rc::InvalidParameter;
    std::size_t rounded = wholePages(size);
    // This takes address space only: PROT_NONE with MAP_NORESERVE, so touching it faults until it
    // is committed. Example: a request for 5000 bytes reserves 8192.
    void* p = ::mmap(nullptr, rounded, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return rc::NotEnoughMemory;
    base_ = static_cast<char*>(p);
    size_ = rounded;
    return rc::NoError;
}

ReturnCode Region::commit(std::size_t offset, std::size_t bytes) {
    if (!base_ || offset % kPageSize != 0) return rc::InvalidParameter;
    bytes = wholePages(bytes);
    // The check is a subtraction, so offset plus bytes cannot overflow. Example: with size 8192
    // and offset 4096, 4097 bytes round up to 8192, which is more than the 4096 left.
    if (offset > size_ || bytes > size_ - offset) return rc::NotEnoughMemory;
    // The test code is checked only after the range checks pass.
    if (failCommits_) return failCommits_;
    if (bytes == 0) return rc::NoError;
    if (::mprotect(base_ + offset, bytes, PROT_READ | PROT_WRITE) != 0) return rc::NotEnoughMemory;
    return rc::NoError;
}

ReturnCode Region::decommit(std::size_t offset, std::size_t bytes) {
    if (!base_ || offset % kPageSize != 0) return rc::InvalidParameter;
    bytes = wholePages(bytes);
    if (offset > size_ || bytes > size_ - offset) return rc::InvalidParameter;
    if (bytes == 0) return rc::NoError;
    if (::madvise(base_ + offset, bytes, MADV_DONTNEED) != 0) return fromErrno(errno);
    // Contents are dropped first, then access is removed, so a later touch faults until the pages
    // are committed again.
    if (::mprotect(base_ + offset, bytes, PROT_NONE) != 0) return fromErrno(errno);
    return rc::NoError;
}

void Region::release() {
    if (base_) ::munmap(base_, size_);
    base_ = nullptr;
    size_ = 0;
}

} // namespace platform

// A descriptor closed when its scope ends, so that no early return leaks it.
#pragma once

#include <utility>

#include <unistd.h>

namespace platform {

struct ScopedFd {
    explicit ScopedFd(int descriptor = -1) : fd(descriptor) {}
    ~ScopedFd() {
        if (fd >= 0) ::close(fd);
    }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;

    // Hands the descriptor on without closing it.
    int take() { return std::exchange(fd, -1); }

    int fd;
};

} // namespace platform

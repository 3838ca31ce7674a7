// Loading and appending make text with the EOF-mark rules.
#include "make_buffer.h"

#include "platform/scoped_fd.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace anvil {

platform::ReturnCode MakeBuffer::reserve(std::size_t size, AreaObserver* observer) {
    length_ = 0;
    platform::ReturnCode code = area_.reserve(size, observer);
    if (code == platform::rc::NoError && area_.ensure(2)) area_.base()[0] = '\0';
    return code;
}

void MakeBuffer::setLength(std::size_t n) {
    length_ = n;
    area_.setUsed(n);
}

void MakeBuffer::removeMark() {
    if (length_ > 0 && area_.base()[length_ - 1] == kEofMark) setLength(length_ - 1);
}

void MakeBuffer::endText() {
    if (length_ == 0 || area_.base()[length_ - 1] != kEofMark) {
        area_.base()[length_] = kEofMark;
        setLength(length_ + 1);
    }
    area_.base()[length_] = '\0';
}

void MakeBuffer::clear() {
    area_.decommitAll();
    length_ = 0;
    if (area_.ensure(2)) area_.base()[0] = '\0';
}

platform::ReturnCode MakeBuffer::appendText(std::string_view text) {
    std::size_t start =
        length_ > 0 && area_.base()[length_ - 1] == kEofMark ? length_ - 1 : length_;
    if (text.size() > area_.reserved() || start + text.size() + 2 > area_.reserved())
        return platform::rc::BufferOverflow;
    if (!area_.ensure(start + text.size() + 2)) return platform::rc::NotEnoughMemory;
    removeMark();
    std::memcpy(area_.base() + length_, text.data(), text.size());
    setLength(length_ + text.size());
    endText();
    return platform::rc::NoError;
}

platform::ReturnCode MakeBuffer::appendFile(const std::string& path) {
    // Opened without waiting: a FIFO that nobody writes to would block the open until someone
    // does, and a device may never answer.
    platform::ScopedFd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.fd < 0) return platform::fromErrno(errno);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return platform::fromErrno(errno);
    // A file or a pipe; a folder, a device or a socket is refused.
    bool regular = S_ISREG(st.st_mode);
    if (!regular && !S_ISFIFO(st.st_mode)) return platform::rc::AccessDenied;
    // A pipe is read until its writer closes it. Its first read does not wait: it tells a pipe
    // without a writer (the end at once, refused) from one whose writer has not written yet.
    bool probing = !regular;
    if (regular) ::fcntl(file.fd, F_SETFL, O_RDONLY);

    std::size_t start =
        length_ > 0 && area_.base()[length_ - 1] == kEofMark ? length_ - 1 : length_;
    std::size_t at = start;
    // Reading overwrites the old mark; a failure puts it back, so the old text stays as it was.
    auto keepOld = [&](platform::ReturnCode code) {
        if (start < length_) area_.base()[start] = kEofMark;
        area_.base()[length_] = '\0';
        return code;
    };
    // A regular file is read at its size; a pipe in pieces until its end.
    std::size_t want = regular ? static_cast<std::size_t>(st.st_size) : 65536;
    while (want > 0) {
        if (want > area_.reserved() || at + want + 2 > area_.reserved())
            return keepOld(platform::rc::BufferOverflow);
        if (!area_.ensure(at + want + 2)) return keepOld(platform::rc::NotEnoughMemory);
        ssize_t got = ::read(file.fd, area_.base() + at, want);
        if (probing) {
            probing = false;
            if (got == 0) return keepOld(platform::rc::AccessDenied); // nobody writes to it
            ::fcntl(file.fd, F_SETFL, O_RDONLY);                     // it has a writer: wait
            if (got < 0 && errno == EAGAIN) continue;
        }
        if (got < 0) {
            if (errno == EINTR) continue;
            return keepOld(platform::fromErrno(errno));
        }
        if (got == 0) break;
        at += static_cast<std::size_t>(got);
        want = regular ? static_cast<std::size_t>(st.st_size) - (at - start) : 65536;
    }
    // The new bytes start where the old mark stood, so it is gone; the length now covers them.
    setLength(at);
    endText();
    return platform::rc::NoError;
}

} // namespace anvil

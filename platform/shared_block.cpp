// POSIX shared memory of one user: the named block (made under a lock) and gettable objects.
#include "shared_block.h"

#include "scoped_fd.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// An object that another user made, or that others may open, is not ours to trust.
bool privateToUs(const struct stat& st) {
    return st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

ReturnCode mapObject(int fd, std::size_t size, char*& data) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return fromErrno(errno);
    data = static_cast<char*>(p);
    return rc::NoError;
}

int lockObject(int fd, int how) {
    int r;
    do {
        r = ::flock(fd, how);
    } while (r != 0 && errno == EINTR);
    return r;
}

} // namespace

SharedMemory::~SharedMemory() {
    release();
}

SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      name_(std::move(other.name_)), owner_(std::exchange(other.owner_, false)) {}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        name_ = std::move(other.name_);
        owner_ = std::exchange(other.owner_, false);
    }
    return *this;
}

void SharedMemory::release() {
    if (data_) ::munmap(data_, size_);
    if (owner_ && !name_.empty()) ::shm_unlink(name_.c_str());
    data_ = nullptr;
    size_ = 0;
    owner_ = false;
    name_.clear();
}

std::string namedBlockName() {
    return "/QUILLET.SHM." + std::to_string(::geteuid());
}

ReturnCode openNamedBlock(SharedMemory& out, bool& created, const std::string& name,
                          std::size_t size, const std::function<void(char*)>& initialise) {
    out.release();
    created = false;
    if (size == 0) return rc::InvalidParameter;
    // A creator holds an exclusive lock from before the object has its size until it is
    // initialised; an opener that still finds it empty is waiting for that creator.
    for (int attempt = 0; attempt < 2000; ++attempt) {
        ScopedFd fd{::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
        if (fd.fd >= 0) {
            if (lockObject(fd.fd, LOCK_EX) != 0 || ::fchmod(fd.fd, 0600) != 0 ||
                ::ftruncate(fd.fd, off_t(size)) != 0) {
                ReturnCode code = fromErrno(errno);
                ::shm_unlink(name.c_str());
                return code;
            }
            char* data = nullptr;
            ReturnCode code = mapObject(fd.fd, size, data);
            if (code != rc::NoError) {
                ::shm_unlink(name.c_str());
                return code;
            }
            if (initialise) initialise(data);
            lockObject(fd.fd, LOCK_UN);
            out.data_ = data;
            out.size_ = size;
            out.name_ = name;
            created = true;
            return rc::NoError;
        }
        if (errno != EEXIST) return fromErrno(errno);

        fd.fd = ::shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
        if (fd.fd < 0) {
            if (errno == ENOENT) continue; // removed meanwhile: make it anew
            return fromErrno(errno);
        }
        if (lockObject(fd.fd, LOCK_SH) != 0) return fromErrno(errno);
        struct stat st;
        if (::fstat(fd.fd, &st) != 0) return fromErrno(errno);
        if (!privateToUs(st)) return rc::AccessDenied;
        if (st.st_size == 0) {
            lockObject(fd.fd, LOCK_UN);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (std::uint64_t(st.st_size) < size) return rc::BadLength;
        char* data = nullptr;
        ReturnCode code = mapObject(fd.fd, size, data);
        if (code != rc::NoError) return code;
        out.data_ = data;
        out.size_ = size;
        out.name_ = name;
        return rc::NoError;
    }
    return rc::Timeout;
}

std::string gettableName(std::uint32_t id) {
    return "/westholm." + std::to_string(::geteuid()) + "." + std::to_string(id);
}

ReturnCode createGettable(std::size_t size, SharedMemory& out, std::uint32_t& id) {
    out.release();
    id = 0;
    if (size == 0) return rc::InvalidParameter;
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint32_t candidate = random();
        if (candidate == 0) continue;
        std::string name = gettableName(candidate);
        ScopedFd fd{::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
        if (fd.fd < 0) {
            if (errno == EEXIST) continue;
            return fromErrno(errno);
        }
        char* data = nullptr;
        ReturnCode code = ::ftruncate(fd.fd, off_t(size)) == 0 ? rc::NoError : fromErrno(errno);
        if (code == rc::NoError) code = mapObject(fd.fd, size, data);
        if (code != rc::NoError) {
            ::shm_unlink(name.c_str());
            return code;
        }
        out.data_ = data;
        out.size_ = size;
        out.name_ = std::move(name);
        out.owner_ = true;
        id = candidate;
        return rc::NoError;
    }
    return rc::AlreadyExists;
}

ReturnCode openGettable(std::uint32_t id, std::size_t size, SharedMemory& out) {
    out.release();
    if (id == 0 || size == 0) return rc::InvalidParameter;
    std::string name = gettableName(id);
    ScopedFd fd{::shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0)};
    if (fd.fd < 0) return errno == ENOENT ? rc::FileNotFound : fromErrno(errno);
    struct stat st;
    if (::fstat(fd.fd, &st) != 0) return fromErrno(errno);
    if (!privateToUs(st)) return rc::AccessDenied;
    if (std::uint64_t(st.st_size) != size) return rc::BadLength;
    char* data = nullptr;
    ReturnCode code = mapObject(fd.fd, size, data);
    if (code != rc::NoError) return code;
    out.data_ = data;
    out.size_ = size;
    out.name_ = std::move(name);
    return rc::NoError;
}

std::optional<std::string_view> terminatedText(const char* field, std::size_t fieldSize) {
    if (!field) return std::nullopt;
    const void* nul = std::memchr(field, 0, fieldSize);
    if (!nul) return std::nullopt;
    return std::string_view(field, std::size_t(static_cast<const char*>(nul) - field));
}

bool storeTerminated(char* field, std::size_t fieldSize, std::string_view text) {
    if (!field || text.size() >= fieldSize) return false;
    std::memcpy(field, text.data(), text.size());
    std::memset(field + text.size(), 0, fieldSize - text.size());
    return true;
}

} // namespace platform

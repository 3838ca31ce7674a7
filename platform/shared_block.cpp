// Shared memory of one user: the named block (a file in a private folder, made under a lock), a
// private block, and gettable objects with their sweep.
#include "shared_block.h"

#include "paths.h"
#include "private_file.h"
#include "scoped_fd.h"
#include "window_link.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <string_view>
#include <utility>

#include <dirent.h>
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
      name_(std::move(other.name_)), owner_(std::exchange(other.owner_, false)),
      fd_(std::exchange(other.fd_, -1)) {}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        name_ = std::move(other.name_);
        owner_ = std::exchange(other.owner_, false);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void SharedMemory::release() {
    if (data_) ::munmap(data_, size_);
    if (owner_ && !name_.empty()) ::shm_unlink(name_.c_str());
    if (fd_ >= 0) ::close(fd_);
    data_ = nullptr;
    size_ = 0;
    owner_ = false;
    fd_ = -1;
    name_.clear();
}

std::string namedBlockName() {
    return joinPath(linkFolderName(), "QUILLET.SHM");
}

namespace {

// Sets the block up afresh: `size` bytes, then `initialise`. The caller holds the exclusive lock.
ReturnCode makeAfresh(int fd, std::size_t size, const std::function<void(char*)>& initialise,
                      char*& data) {
    if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, off_t(size)) != 0) return fromErrno(errno);
    ReturnCode code = mapObject(fd, size, data);
    if (code == rc::NoError && initialise) initialise(data);
    return code;
}

// Opens the block's file in its private folder: a regular file of this user's that no one else
// may open. Anything else at the name was left there by this user (nobody else can enter the
// folder), and is put aside for a new file.
int openBlockFile(const std::string& path) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        ScopedFd fd{
            ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600)};
        struct stat st;
        if (fd.fd >= 0 && ::fstat(fd.fd, &st) == 0 && S_ISREG(st.st_mode) && privateToUs(st))
            return fd.take();
        if (fd.fd < 0 && errno != ELOOP && errno != EISDIR && errno != ENXIO) return -1;
        if (::unlink(path.c_str()) != 0 && ::rmdir(path.c_str()) != 0) return -1;
    }
    errno = EACCES;
    return -1;
}

} // namespace

ReturnCode openNamedBlock(SharedMemory& out, bool& created, const std::string& path,
                          std::size_t size, const std::function<void(char*)>& initialise,
                          const std::function<bool(const char*)>& valid) {
    out.release();
    created = false;
    if (size == 0) return rc::InvalidParameter;
    if (ReturnCode code = privateFolder(folderOf(path)); code != rc::NoError) return code;
    ScopedFd fd{openBlockFile(path)};
    if (fd.fd < 0) return fromErrno(errno);

    char* data = nullptr;
    if (lockObject(fd.fd, LOCK_EX | LOCK_NB) == 0) {
        // No other process holds the block: a damaged one is set up afresh.
        struct stat st;
        if (::fstat(fd.fd, &st) != 0) return fromErrno(errno);
        ReturnCode code = rc::NoError;
        if (std::uint64_t(st.st_size) == size) {
            code = mapObject(fd.fd, size, data);
            if (code == rc::NoError && valid && !valid(data)) {
                ::munmap(data, size);
                data = nullptr;
            }
        }
        if (code == rc::NoError && !data) {
            code = makeAfresh(fd.fd, size, initialise, data);
            created = true;
        }
        if (code != rc::NoError) return code;
        // Others may come in once it is whole (the change of lock is not atomic: a waiting
        // opener may take its shared lock first, and finds the block whole).
        lockObject(fd.fd, LOCK_SH);
    } else {
        if (errno != EWOULDBLOCK || lockObject(fd.fd, LOCK_SH) != 0) return fromErrno(errno);
        struct stat st;
        if (::fstat(fd.fd, &st) != 0) return fromErrno(errno);
        if (std::uint64_t(st.st_size) < size) return rc::BadLength;
        if (ReturnCode code = mapObject(fd.fd, size, data); code != rc::NoError) return code;
    }
    out.data_ = data;
    out.size_ = size;
    out.name_ = path;
    out.fd_ = fd.take();
    return rc::NoError;
}

ReturnCode makePrivateBlock(SharedMemory& out, std::size_t size,
                            const std::function<void(char*)>& initialise) {
    out.release();
    if (size == 0) return rc::InvalidParameter;
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return fromErrno(errno);
    out.data_ = static_cast<char*>(p);
    out.size_ = size;
    if (initialise) initialise(out.data_);
    return rc::NoError;
}

std::string gettableName(std::uint32_t id) {
    return "/westholm." + std::to_string(::geteuid()) + "." + std::to_string(id);
}

int removeOrphanedGettables(const std::string& folder, std::chrono::seconds minimumAge) {
    const std::string prefix = "westholm." + std::to_string(::geteuid()) + ".";
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return 0;
    int removed = 0;
    const auto now = std::chrono::system_clock::now();
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix) || name.size() == prefix.size() ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string_view::npos)
            continue;
        const std::string path = joinPath(folder, name);
        ScopedFd fd{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
        struct stat st, named;
        if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        // An owner locks its object before giving it a size: one still empty lost its maker
        // while it was made.
        const auto changed =
            std::chrono::system_clock::time_point(std::chrono::seconds(st.st_ctim.tv_sec));
        if (now - changed < minimumAge ||
            (st.st_size != 0 && lockObject(fd.fd, LOCK_EX | LOCK_NB) != 0))
            continue;
        if (::lstat(path.c_str(), &named) == 0 && named.st_dev == st.st_dev &&
            named.st_ino == st.st_ino && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

ReturnCode createGettable(std::size_t size, SharedMemory& out, std::uint32_t& id) {
    out.release();
    id = 0;
    if (size == 0) return rc::InvalidParameter;
    static std::once_flag swept;
    std::call_once(swept, [] { removeOrphanedGettables(); });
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
        // Held for the owner's life: a sweep after the owner was killed finds it free.
        char* data = nullptr;
        ReturnCode code = lockObject(fd.fd, LOCK_SH) == 0 && ::ftruncate(fd.fd, off_t(size)) == 0
                              ? rc::NoError
                              : fromErrno(errno);
        if (code == rc::NoError) code = mapObject(fd.fd, size, data);
        if (code != rc::NoError) {
            ::shm_unlink(name.c_str());
            return code;
        }
        out.data_ = data;
        out.size_ = size;
        out.name_ = std::move(name);
        out.owner_ = true;
        out.fd_ = fd.take();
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

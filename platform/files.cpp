// Open files on Linux descriptors; deny-write sharing kept with open-file-description locks.
#include "files.h"

#include "paths.h"

#include <cerrno>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace platform {

namespace {

// The byte the share locks sit on: far beyond any data, so the locks never touch the file's
// contents and record locks that other programs take on the data never meet them.
constexpr off_t kShareLockOffset = off_t(1) << 62;

// Write and ReadWrite both count as writing.
bool hasWriteAccess(Access access) {
    return access != Access::Read;
}

// Also called with F_UNLCK to drop the lock.
int setLock(int fd, short type) {
    return lockByte(fd, kShareLockOffset, type);
}

// Whether another open file holds a lock that a lock of `type` would meet.
int probeLock(int fd, short type, bool& conflict) {
    // F_OFD_GETLK fills in a lock that would conflict, or sets l_type to F_UNLCK when none does.
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kShareLockOffset;
    lock.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return -1;
    conflict = lock.l_type != F_UNLCK;
    return 0;
}

// A file system that keeps no record locks cannot have another holder either.
bool locksUnavailable(int e) {
    return e == EINVAL || e == ENOLCK || e == EOPNOTSUPP;
}

} // namespace

// The OpenMode defaults, unchanged.
OpenMode openForReading() {
    return OpenMode{};
}

OpenMode openForUpdate() {
    OpenMode mode;
    mode.access = Access::ReadWrite;
    mode.share = Share::DenyWrite;
    return mode;
}

// Fails when the name exists and creates it otherwise, read-write, with the given sharing.
OpenMode createNew(Share share) {
    OpenMode mode;
    mode.ifExists = IfExists::Fail;
    mode.ifMissing = IfMissing::Create;
    mode.access = Access::ReadWrite;
    mode.share = share;
    return mode;
}

// A name without a slash lies in the current folder, so it is always FileNotFound. For "a/b" with
// "a" missing or not a folder, the answer is PathNotFound.
ReturnCode missingCode(const std::string& path) {
    if (path.find('/') == std::string::npos) return rc::FileNotFound;
    struct stat st;
    if (::stat(folderOf(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return rc::PathNotFound;
    return rc::FileNotFound;
}

// F_OFD_SETLK never waits: a conflict fails at once with EAGAIN or EACCES. The lock belongs to the
// open file description, so a second open of the same file in this process meets it like another
// program would. Setting a new type on the same byte replaces this description's old lock.
int lockByte(int fd, std::int64_t offset, short type) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock);
}

ReturnCode takeShareLock(int fd, Access access, Share share) {
    const bool denies = share != Share::DenyNone;
    // Reading without denying takes no lock and meets nothing.
    if (!denies && !hasWriteAccess(access)) return rc::NoError;
    // Deny-write with write access: a write lock meets every other lock. Writing without denying:
    // a read lock meets only deny-write holders and keeps later deny-write opens out. Reading
    // with deny-write: a read lock meets only writers that deny writing.
    short type = denies && hasWriteAccess(access) ? F_WRLCK : F_RDLCK;
    // The lock type may need an access the descriptor lacks. tryOpen can fall back to O_WRONLY,
    // and an adopted descriptor has whatever access it came with.
    int mode = ::fcntl(fd, F_GETFL);
    if (mode < 0) return fromErrno(errno);
    bool readable = (mode & O_ACCMODE) != O_WRONLY;
    bool writable = (mode & O_ACCMODE) != O_RDONLY;
    // Locks are mere probes in this case: the open succeeds or fails on present holders, but it
    // reserves nothing against later opens.
    if ((type == F_WRLCK && !writable) || (type == F_RDLCK && !readable)) {
        // A descriptor that cannot hold the lock can still look for the holders it must respect.
        bool conflict = false;
        if (probeLock(fd, type, conflict) != 0)
            return locksUnavailable(errno) ? rc::NoError : fromErrno(errno);
        return conflict ? rc::SharingViolation : rc::NoError;
    }
    if (setLock(fd, type) == 0) return rc::NoError;
    int e = errno;
    if (e == EAGAIN || e == EACCES) return rc::SharingViolation;
    // Without record locks the open goes ahead with no sharing enforced.
    if (locksUnavailable(e)) return rc::NoError;
    return fromErrno(e);
}

File::~File() {
    close();
}

// other is left with -1, so its destructor closes nothing.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), access_(other.access_),
      share_(other.share_) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        access_ = other.access_;
        share_ = other.share_;
    }
    return *this;
}

// Closing the descriptor also drops its share lock, since the lock lives on the open file
// description. access_ is left as it was.
void File::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
    share_ = Share::DenyNone;
}

ReturnCode File::open(const std::string& path, const OpenMode& mode, OpenAction* action) {
    // The previous file is closed first, so a failed open leaves this File closed.
    close();
    if (action) *action = OpenAction::None;
    // Fail with Fail could never open anything. Replace truncates, so it needs write access.
    if (mode.ifExists == IfExists::Fail && mode.ifMissing == IfMissing::Fail)
        return rc::InvalidParameter;
    if (mode.ifExists == IfExists::Replace && !hasWriteAccess(mode.access))
        return rc::InvalidParameter;
    if (path.empty()) return rc::FileNotFound;

    // O_NONBLOCK keeps a FIFO or a device from blocking the open before its type is checked.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (mode.followLinks ? 0 : O_NOFOLLOW);
    // Writers open read-write where they may, so they can hold the read lock of a deny-none writer.
    int accessFlags = mode.access == Access::Read ? O_RDONLY : O_RDWR;
    // Only permission bits pass; the process umask still narrows them.
    const mode_t perms = mode.createPermissions & 07777;
    auto tryOpen = [&](int extra) {
        int fd = ::open(path.c_str(), flags | accessFlags | extra, perms);
        // A write-only caller on a file it may not read gets O_WRONLY. takeShareLock then probes
        // instead of holding the read lock.
        if (fd < 0 && errno == EACCES && mode.access == Access::Write) {
            fd = ::open(path.c_str(), flags | O_WRONLY | extra, perms);
        }
        return fd;
    };

    int fd = -1;
    bool created = false;
    if (mode.ifExists == IfExists::Fail) {
        // O_EXCL makes the existence test and the creation one atomic step; EEXIST becomes
        // FileExists.
        fd = tryOpen(O_CREAT | O_EXCL);
        if (fd < 0)
            return errno == EEXIST   ? rc::FileExists
                   : errno == ENOENT ? missingCode(path)
                                     : fromErrno(errno);
        created = true;
    } else {
        // Three rounds cover a name created between the plain open and the exclusive create. A
        // dangling link fails both ways on every round, with ENOENT then EEXIST, because O_EXCL
        // does not follow the link. It therefore falls through to the O_CREAT open below.
        for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
            fd = tryOpen(0);
            if (fd >= 0) break;
            // A FIFO without a reader or a missing device answers before its type is seen.
            if (mode.regularOnly && (errno == ENXIO || errno == ENODEV)) return rc::AccessDenied;
            // With O_NOFOLLOW, ELOOP means the last part is a symbolic link.
            if (!mode.followLinks && errno == ELOOP) return rc::AccessDenied;
            if (errno != ENOENT) return fromErrno(errno);
            if (mode.ifMissing == IfMissing::Fail) return missingCode(path);
            // Created exclusively so the action is known; a name that appeared meanwhile is
            // opened on the next round.
            fd = tryOpen(O_CREAT | O_EXCL);
            if (fd >= 0) {
                created = true;
                break;
            }
            if (errno == ENOENT) return missingCode(path);
            if (errno != EEXIST) return fromErrno(errno);
        }
        if (fd < 0) {
            // The name exists but cannot be opened without creating: a dangling symbolic link.
            fd = tryOpen(O_CREAT);
            if (fd < 0) return errno == ENOENT ? missingCode(path) : fromErrno(errno);
            created = true;
        }
    }

    struct stat st;
    if (::fstat(fd, &st) != 0) {
        int e = errno;
        ::close(fd);
        return fromErrno(e);
    }
    // A directory or device that did open is refused here, after fstat shows its type.
    if (mode.regularOnly && !S_ISREG(st.st_mode)) {
        ::close(fd);
        return rc::AccessDenied;
    }
    int fl = ::fcntl(fd, F_GETFL);
    // Clearing O_NONBLOCK makes later reads and writes block normally; if F_GETFL fails, the flag
    // stays.
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);

    // The lock comes before truncation and before any state is stored, so a refused open changes
    // nothing.
    ReturnCode lockCode = takeShareLock(fd, mode.access, mode.share);
    if (lockCode != rc::NoError) {
        ::close(fd);
        return lockCode;
    }
    // Truncated only now: a file that another holder denies writing is never emptied.
    if (!created && mode.ifExists == IfExists::Replace && ::ftruncate(fd, 0) != 0) {
        int e = errno;
        ::close(fd);
        return fromErrno(e);
    }
    fd_ = fd;
    path_ = path;
    access_ = mode.access;
    share_ = mode.share;
    if (action) {
        *action = created                              ? OpenAction::Created
                  : mode.ifExists == IfExists::Replace ? OpenAction::Replaced
                                                       : OpenAction::Existed;
    }
    return rc::NoError;
}

ReturnCode File::read(void* buffer, std::size_t size, std::size_t* got) {
    std::size_t total = 0;
    ReturnCode code = rc::NoError;
    if (fd_ < 0) code = rc::InvalidHandle;
    // Loops until `size` bytes arrive; a short count means end of file or an error, and got
    // reports the bytes read either way.
    while (code == rc::NoError && total < size) {
        ssize_t n = ::read(fd_, static_cast<char*>(buffer) + total, size - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            code = errno == EIO ? rc::ReadFault : fromErrno(errno);
        } else if (n == 0) {
            break;
        } else {
            total += std::size_t(n);
        }
    }
    if (got) *got = total;
    return code;
}

ReturnCode File::write(const void* data, std::size_t size, std::size_t* written) {
    std::size_t total = 0;
    ReturnCode code = rc::NoError;
    if (fd_ < 0) code = rc::InvalidHandle;
    while (code == rc::NoError && total < size) {
        ssize_t n = ::write(fd_, static_cast<const char*>(data) + total, size - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            code = fromErrno(errno);
        } else if (n == 0) {
            // A write of 0 bytes counts as a full disk, so the loop cannot spin.
            code = rc::DiskFull;
        } else {
            total += std::size_t(n);
        }
    }
    if (written) *written = total;
    return code;
}

ReturnCode File::seek(std::int64_t offset, SeekFrom from, std::uint64_t* position) {
    if (fd_ < 0) return rc::InvalidHandle;
    int whence = from == SeekFrom::Begin     ? SEEK_SET
                 : from == SeekFrom::Current ? SEEK_CUR
                                             : SEEK_END;
    off_t at = ::lseek(fd_, off_t(offset), whence);
    // lseek gives EINVAL when the resulting offset would be negative, such as -10 from Begin.
    if (at < 0) return errno == EINVAL ? rc::NegativeSeek : fromErrno(errno);
    if (position) *position = std::uint64_t(at);
    return rc::NoError;
}

ReturnCode File::setSize(std::uint64_t size) {
    if (fd_ < 0) return rc::InvalidHandle;
    // A size of exactly 2^62 ends before the lock byte; anything larger would reach it.
    if (size > std::uint64_t(kShareLockOffset)) return rc::InvalidParameter;
    while (::ftruncate(fd_, off_t(size)) != 0) {
        // EINVAL, which ftruncate also gives for a descriptor not open for writing, becomes
        // AccessDenied.
        if (errno != EINTR) return errno == EINVAL ? rc::AccessDenied : fromErrno(errno);
    }
    return rc::NoError;
}

ReturnCode File::querySize(std::uint64_t& size) const {
    struct stat st;
    if (fd_ < 0) return rc::InvalidHandle;
    if (::fstat(fd_, &st) != 0) return fromErrno(errno);
    size = std::uint64_t(st.st_size);
    return rc::NoError;
}

ReturnCode File::flush() {
    if (fd_ < 0) return rc::InvalidHandle;
    // Pipes and special files answer fsync with EINVAL; that counts as flushed.
    if (::fsync(fd_) != 0 && errno != EINVAL) return fromErrno(errno);
    return rc::NoError;
}

ReturnCode File::relock(Share share) {
    if (fd_ < 0) return rc::InvalidHandle;
    // Reading without denying needs no lock, so any held lock is dropped and the result of the
    // unlock is not checked.
    if (share == Share::DenyNone && !hasWriteAccess(access_)) {
        setLock(fd_, F_UNLCK);
        share_ = share;
        return rc::NoError;
    }
    // takeShareLock converts the lock in place. On failure the old lock and share_ both stay as
    // they were.
    ReturnCode code = takeShareLock(fd_, access_, share);
    if (code == rc::NoError) share_ = share;
    return code;
}

// The File takes ownership and closes fd later. No share lock is taken, so share_ is DenyNone
// whatever locks the descriptor already has.
void File::adopt(int fd, std::string path, Access access) {
    close();
    if (fd < 0) return;
    int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    fd_ = fd;
    path_ = std::move(path);
    access_ = access;
    share_ = Share::DenyNone;
}

// The caller owns the returned descriptor. Any share lock stays with it, because nothing is
// unlocked here.
int File::release() {
    path_.clear();
    share_ = Share::DenyNone;
    return std::exchange(fd_, -1);
}

bool onKernelFileSystem(int fd) {
    struct statfs fs;
    // A file system that cannot be asked counts as not a kernel one.
    if (::fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
    case PSTOREFS_MAGIC:
    case BINFMTFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

// Copies in 64 KiB blocks until the source ends. A partial write resumes at `at`. copied counts
// the bytes written, even when an error stops the copy.
ReturnCode copyData(int fromFd, int toFd, std::uint64_t* copied) {
    std::uint64_t total = 0;
    ReturnCode code = rc::NoError;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t n = ::read(fromFd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            code = errno == EIO ? rc::ReadFault : fromErrno(errno);
            break;
        }
        if (n == 0) break;
        for (ssize_t at = 0; at < n && code == rc::NoError;) {
            ssize_t w = ::write(toFd, buffer.data() + at, std::size_t(n - at));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                code = w == 0 ? rc::DiskFull : fromErrno(errno);
            } else {
                at += w;
                total += std::uint64_t(w);
            }
        }
        if (code != rc::NoError) break;
    }
    if (copied) *copied = total;
    return code;
}

ReturnCode deleteFile(const std::string& path) {
    if (::unlink(path.c_str()) == 0) return rc::NoError;
    // missingCode tells a missing file from a missing folder.
    if (errno == ENOENT) return missingCode(path);
    return fromErrno(errno);
}

ReturnCode createDirectory(const std::string& path) {
    // The mode 0777 is narrowed by the umask. An existing name of any kind is AccessDenied.
    if (::mkdir(path.c_str(), 0777) == 0) return rc::NoError;
    if (errno == EEXIST) return rc::AccessDenied;
    if (errno == ENOENT) return rc::PathNotFound;
    return fromErrno(errno);
}

void writeToStream(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            // Any error other than EINTR drops the rest of the text without a report.
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void keepStandardStreamsOpen() {
    for (int fd = 0; fd <= 2; ++fd) {
        // A descriptor counts as closed only when F_GETFD fails with EBADF.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is this one: the streams below it are open already.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        // If the open lands on another number, the new descriptor is closed again and this stream
        // stays closed.
        if (opened >= 0 && opened != fd) ::close(opened);
    }
}

} // namespace platform

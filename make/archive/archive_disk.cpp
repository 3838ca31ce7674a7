// The real disk layer: statvfs, lstat and whole-or-nothing copies.
#include "archive_disk.h"

#include "platform/file_info.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archive {

namespace {

std::int64_t nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A name beside the target that no project file has: the copy is written there and renamed
// over the target once it is complete.
std::string partName(const std::string& target) {
    std::random_device random;
    std::string folder = platform::folderOf(target);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".anvil~%08x.part", static_cast<unsigned>(random()));
    std::string name = target.substr(target.find_last_of('/') + 1);
    return (folder.empty() ? std::string(".") : folder) + "/." + name + suffix;
}

} // namespace

bool RealDisk::attached(const std::string& path) {
    platform::FsAllocation unused;
    return platform::queryFsAllocation(path, unused) == platform::rc::NoError;
}

ReturnCode RealDisk::allocation(const std::string& path, platform::FsAllocation& out) {
    ReturnCode code = platform::queryFsAllocation(path, out);
    if (code != platform::rc::NoError || capacity_ == 0) return code;
    std::uint64_t unit = out.bytesPerSector * out.sectorsPerUnit;
    if (unit == 0) return platform::rc::InvalidDrive;
    std::uint64_t used = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(path, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        struct stat st;
        if (::lstat(it->path().c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            used += static_cast<std::uint64_t>(st.st_blocks) * 512;
    }
    std::uint64_t total = capacity_ / unit;
    std::uint64_t usedUnits = (used + unit - 1) / unit;
    out.totalUnits = std::min<std::uint64_t>(out.totalUnits, total);
    out.availableUnits = std::min<std::uint64_t>(out.availableUnits,
                                                 usedUnits < total ? total - usedUnits : 0);
    return code;
}

// The device and inode of the folder at the path (a mount's root differs from the folder it
// covers); the nearest existing parent when the path does not exist yet.
std::string RealDisk::medium(const std::string& path) {
    std::string at = path;
    for (int depth = 0; depth < 4096 && !at.empty(); ++depth) {
        struct stat st;
        if (::stat(at.c_str(), &st) == 0)
            return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
        std::string up = platform::folderOf(at);
        if (up == at) break;
        at = up;
    }
    return {};
}

bool RealDisk::mounted(const std::string& path) {
    struct stat at, above;
    std::string parent = platform::folderOf(path);
    return ::stat(path.c_str(), &at) == 0 && ::stat((parent.empty() ? "/" : parent).c_str(), &above) == 0 &&
           (at.st_dev != above.st_dev || at.st_ino == above.st_ino);
}

DiskFile RealDisk::query(const std::string& path) {
    DiskFile file;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return file;
    file.exists = true;
    file.regular = S_ISREG(st.st_mode);
    file.size = static_cast<std::uint64_t>(st.st_size);
    file.allocated = static_cast<std::uint64_t>(st.st_blocks) * 512;
    file.stamp = nanoseconds(st.st_mtim);
    file.changed = nanoseconds(st.st_ctim);
    file.device = st.st_dev;
    file.inode = st.st_ino;
    platform::FileInfo info;
    if (file.regular && platform::queryPathInfo(path, info) == platform::rc::NoError)
        file.eaSize = info.eaSize;
    return file;
}

bool RealDisk::isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

ReturnCode RealDisk::makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return platform::rc::NoError;
    return platform::fromErrno(errno);
}

ReturnCode RealDisk::remove(const std::string& path) {
    if (::unlink(path.c_str()) == 0) return platform::rc::NoError;
    return platform::fromErrno(errno);
}

ReturnCode RealDisk::copy(const std::string& from, const std::string& to, bool verify,
                          bool freeFirst) {
    if (freeFirst && ::unlink(to.c_str()) != 0 && errno != ENOENT)
        return platform::fromErrno(errno);
    std::string part = partName(to);
    ReturnCode code = platform::copyFile(from, part, verify);
    if (code != platform::rc::NoError) return code;
    if (::rename(part.c_str(), to.c_str()) != 0) {
        code = platform::fromErrno(errno);
        ::unlink(part.c_str());
    }
    return code;
}

ReturnCode RealDisk::readText(const std::string& path, std::string& out, std::size_t limit) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? platform::missingCode(path) : platform::fromErrno(errno);
    struct stat st;
    ReturnCode code = platform::rc::NoError;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) code = platform::rc::AccessDenied;
    char block[65536];
    while (code == platform::rc::NoError) {
        ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) code = platform::fromErrno(errno);
        if (got <= 0) break;
        out.append(block, static_cast<std::size_t>(got));
        if (out.size() > limit) code = platform::rc::BadLength;
    }
    ::close(fd);
    return code;
}

ReturnCode RealDisk::writeText(const std::string& path, const std::string& text) {
    ::unlink(path.c_str()); // a link there is replaced, never followed
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return platform::fromErrno(errno);
    ReturnCode code = platform::rc::NoError;
    for (std::size_t done = 0; done < text.size() && code == platform::rc::NoError;) {
        ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) code = put < 0 ? platform::fromErrno(errno) : platform::rc::WriteFault;
        else done += static_cast<std::size_t>(put);
    }
    if (::close(fd) != 0 && code == platform::rc::NoError) code = platform::fromErrno(errno);
    return code;
}

} // namespace archive

// The real disk layer: statvfs, folders opened level by level without following links, and
// whole-or-nothing copies written beside their targets.
#include "archive_disk.h"

#include "archive.h"
#include "platform/ea.h"
#include "platform/file_info.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/scoped_fd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archive {

namespace rc = platform::rc;
using platform::ScopedFd;

namespace {

std::int64_t nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

RealDisk::Identity identityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::int64_t bytesOf(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_blocks) * 512;
}

// A partial copy is named "." + the target's name (at most 200 bytes of it) + ".anvil~" + eight
// hexadecimal digits + ".part".
constexpr std::string_view kPartMark = ".anvil~";
constexpr std::string_view kPartEnd = ".part";
constexpr std::size_t kPartDigits = 8;

std::string partName(const std::string& name) {
    std::random_device random;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(random()));
    return "." + name.substr(0, 200) + std::string(kPartMark) + digits + std::string(kPartEnd);
}

bool isPartName(std::string_view name) {
    const std::size_t tail = kPartMark.size() + kPartDigits + kPartEnd.size();
    if (name.size() < tail + 2 || name[0] != '.' || !name.ends_with(kPartEnd)) return false;
    std::string_view mark = name.substr(name.size() - tail);
    if (!mark.starts_with(kPartMark)) return false;
    for (char c : mark.substr(kPartMark.size(), kPartDigits))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A partial copy being written carries a lock on this byte, far beyond any data, for as long as
// it is written; the lock goes with the process, so the partial copy of a killed run has none.
constexpr std::int64_t kInUseOffset = (std::int64_t(1) << 62) - 1;

// The code for a level of a path that could not be opened: missing, or a link or a file where
// a folder should be.
ReturnCode levelCode(int error) {
    if (error == ENOENT) return rc::PathNotFound;
    if (error == ENOTDIR || error == ELOOP || error == EINVAL) return rc::AccessDenied;
    return platform::fromErrno(error);
}

ReturnCode writeAll(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return platform::fromErrno(errno);
        if (put == 0) return rc::WriteFault;
        done += static_cast<std::size_t>(put);
    }
    return rc::NoError;
}

void syncFolder(int folder) {
    ScopedFd readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable.fd >= 0) ::fsync(readable.fd);
}

} // namespace

// An open folder (O_PATH) and the last level of a name in it.
struct RealDisk::Place {
    ScopedFd folder;
    std::string name;
};

void RealDisk::begin(const Bounds& bounds) {
    bounds_ = bounds;
    while (bounds_.archive.size() > 1 && bounds_.archive.back() == '/')
        bounds_.archive.pop_back();
    projectRoot_.clear();
    projectFiles_.clear();
    tidied_.clear();
    countedMedium_.clear();
    struct stat st;
    if (!bounds_.projectRoot.empty() && ::stat(bounds_.projectRoot.c_str(), &st) == 0)
        projectRoot_.insert(identityOf(st));
    for (const std::string& file : bounds_.projectFiles)
        if (::stat(file.c_str(), &st) == 0) projectFiles_.insert(identityOf(st));
}

bool RealDisk::inArchive(const std::string& path) const {
    return !bounds_.archive.empty() && Archive::inside(path, bounds_.archive);
}

bool RealDisk::belowArchive(const std::string& path) const {
    return inArchive(path) && path.size() > bounds_.archive.size();
}

// Below the archive path the archive folder is followed (it may be a link that stands for the
// disk) and no level under it is; elsewhere the folder of the name is opened as it is found.
// Returns 0 or the errno of the level that could not be opened.
int RealDisk::openPlace(const std::string& path, Place& place) const {
    std::string_view rest;
    if (belowArchive(path)) {
        place.folder.fd = ::open(bounds_.archive.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        rest =
            std::string_view(path).substr(bounds_.archive == "/" ? 1 : bounds_.archive.size() + 1);
    } else {
        std::string folder = platform::folderOf(path);
        place.folder.fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        rest = std::string_view(path).substr(path.find_last_of('/') + 1);
    }
    if (place.folder.fd < 0) return errno;
    for (std::size_t slash; (slash = rest.find('/')) != std::string_view::npos;
         rest.remove_prefix(slash + 1)) {
        std::string level(rest.substr(0, slash));
        if (level.empty() || level == "." || level == "..") return EINVAL;
        int next =
            ::openat(place.folder.fd, level.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) return errno;
        ::close(std::exchange(place.folder.fd, next));
    }
    if (rest.empty() || rest == "." || rest == "..") return EINVAL;
    place.name = std::string(rest);
    return 0;
}

// The folder or one above it is the project's root (walked up by "..", as the kernel resolves
// it, so a link or a ".." in the path that led here changes nothing).
bool RealDisk::folderInProject(int folder) const {
    if (projectRoot_.empty()) return false;
    ScopedFd at(::openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (int depth = 0; depth < 4096 && at.fd >= 0; ++depth) {
        struct stat here, above;
        if (::fstat(at.fd, &here) != 0) return false;
        if (projectRoot_.count(identityOf(here))) return true;
        ScopedFd up(::openat(at.fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (up.fd < 0 || ::fstat(up.fd, &above) != 0 || identityOf(above) == identityOf(here))
            return false;
        std::swap(at.fd, up.fd);
    }
    return false;
}

// A write into the archive may neither land in the project nor replace one of its files.
ReturnCode RealDisk::guard(const std::string& path, const Place& place) const {
    if (!inArchive(path)) return rc::NoError;
    if (folderInProject(place.folder.fd)) return kLandsInProject;
    struct stat st;
    if (::fstatat(place.folder.fd, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        projectFiles_.count(identityOf(st)))
        return kReplacesProjectFile;
    return rc::NoError;
}

bool RealDisk::landsInProject(const std::string& path) {
    if (projectRoot_.empty()) return false;
    // The nearest level that exists: the levels below it will be new folders.
    std::string at = path;
    for (int depth = 0; depth < 4096 && !at.empty(); ++depth) {
        struct stat st;
        if (::stat(at.c_str(), &st) == 0) {
            ScopedFd folder(
                S_ISDIR(st.st_mode) ? ::open(at.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC) : -1);
            return folder.fd >= 0 && folderInProject(folder.fd);
        }
        std::string up = platform::folderOf(at);
        if (up == at) break;
        at = up;
    }
    return false;
}

bool RealDisk::attached(const std::string& path) {
    platform::FsAllocation unused;
    return platform::queryFsAllocation(path, unused) == rc::NoError;
}

ReturnCode RealDisk::allocation(const std::string& path, platform::FsAllocation& out) {
    ReturnCode code = platform::queryFsAllocation(path, out);
    if (code != rc::NoError || capacity_ == 0) return code;
    std::uint64_t unit = out.bytesPerSector * out.sectorsPerUnit;
    if (unit == 0) return rc::InvalidDrive;
    // Walked once for each medium at the path; the copies and removals made here keep the count.
    std::string counting = path + '\n' + medium(path);
    if (counting != countedMedium_) {
        used_ = 0;
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(path, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            ++walked_;
            struct stat st;
            if (::lstat(it->path().c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
                used_ += static_cast<std::uint64_t>(bytesOf(st));
        }
        countedMedium_ = counting;
    }
    std::uint64_t total = capacity_ / unit;
    std::uint64_t usedUnits = (used_ + unit - 1) / unit;
    out.totalUnits = std::min<std::uint64_t>(out.totalUnits, total);
    out.availableUnits =
        std::min<std::uint64_t>(out.availableUnits, usedUnits < total ? total - usedUnits : 0);
    return code;
}

void RealDisk::counted(const std::string& path, std::int64_t bytes) {
    if (countedMedium_.empty() || !belowArchive(path)) return;
    std::int64_t now = static_cast<std::int64_t>(used_) + bytes;
    used_ = now > 0 ? static_cast<std::uint64_t>(now) : 0;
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
    return ::stat(path.c_str(), &at) == 0 &&
           ::stat((parent.empty() ? "/" : parent).c_str(), &above) == 0 &&
           (at.st_dev != above.st_dev || at.st_ino == above.st_ino);
}

DiskFile RealDisk::query(const std::string& path) {
    DiskFile file;
    Place place;
    int error = openPlace(path, place);
    // A name reached through a link, or through a file, below the archive is there, but it is
    // nothing the archive reads or writes.
    if (belowArchive(path) && (error == ENOTDIR || error == ELOOP)) file.exists = true;
    struct stat st;
    if (error != 0 || ::fstatat(place.folder.fd, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return file;
    file.exists = true;
    file.regular = S_ISREG(st.st_mode);
    file.size = static_cast<std::uint64_t>(st.st_size);
    file.allocated = static_cast<std::uint64_t>(bytesOf(st));
    file.stamp = nanoseconds(st.st_mtim);
    file.changed = nanoseconds(st.st_ctim);
    file.device = st.st_dev;
    file.inode = st.st_ino;
    if (file.regular) {
        ScopedFd fd(::openat(place.folder.fd, place.name.c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        std::uint32_t ea = 0;
        if (fd.fd >= 0 && platform::eaListSize(fd.fd, ea) == rc::NoError) file.eaSize = ea;
    }
    return file;
}

bool RealDisk::isFolder(const std::string& path) {
    struct stat st;
    if (!belowArchive(path)) return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    Place place;
    return openPlace(path, place) == 0 &&
           ::fstatat(place.folder.fd, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(st.st_mode);
}

ReturnCode RealDisk::makeFolder(const std::string& path) {
    Place place;
    if (int error = openPlace(path, place)) return levelCode(error);
    if (ReturnCode code = guard(path, place)) return code;
    if (::mkdirat(place.folder.fd, place.name.c_str(), 0777) == 0) return rc::NoError;
    return platform::fromErrno(errno);
}

ReturnCode RealDisk::remove(const std::string& path) {
    Place place;
    if (int error = openPlace(path, place)) return levelCode(error);
    if (ReturnCode code = guard(path, place)) return code;
    struct stat st;
    if (::fstatat(place.folder.fd, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? rc::FileNotFound : platform::fromErrno(errno);
    if (S_ISDIR(st.st_mode)) return rc::AccessDenied;
    if (::unlinkat(place.folder.fd, place.name.c_str(), 0) != 0) return platform::fromErrno(errno);
    counted(path, -bytesOf(st));
    return rc::NoError;
}

// Removes the partial copies that runs no longer writing left in `folder`, once per run.
void RealDisk::removeStaleParts(const std::string& path, int folder) {
    struct stat st;
    if (::fstat(folder, &st) != 0 || !tidied_.insert(identityOf(st)).second) return;
    ScopedFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* entries = listing.fd >= 0 ? ::fdopendir(listing.fd) : nullptr;
    if (!entries) return;
    listing.take();
    const std::string inFolder = platform::folderOf(path) + "/";
    while (const dirent* entry = ::readdir(entries)) {
        if (!isPartName(entry->d_name)) continue;
        ScopedFd part(::openat(::dirfd(entries), entry->d_name,
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat held, named;
        if (part.fd >= 0 && ::fstat(part.fd, &held) == 0 && S_ISREG(held.st_mode) &&
            held.st_uid == ::geteuid() && platform::lockByte(part.fd, kInUseOffset, F_RDLCK) == 0 &&
            ::fstatat(::dirfd(entries), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            identityOf(named) == identityOf(held) &&
            ::unlinkat(::dirfd(entries), entry->d_name, 0) == 0)
            counted(inFolder + entry->d_name, -bytesOf(held));
    }
    ::closedir(entries);
}

// Writes a new file beside `to` (a copy of the open `source`, or `text` when there is no source),
// flushed, and renames it over `to`.
ReturnCode RealDisk::replace(const std::string& to, int source, const std::string& text,
                             bool verify, bool freeFirst) {
    Place place;
    if (int error = openPlace(to, place)) return levelCode(error);
    if (ReturnCode code = guard(to, place)) return code;
    removeStaleParts(to, place.folder.fd);
    const int folder = place.folder.fd;
    const char* name = place.name.c_str();
    struct stat old, from;
    if (source >= 0 && ::fstat(source, &from) != 0) return platform::fromErrno(errno);
    bool had = ::fstatat(folder, name, &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (had && S_ISDIR(old.st_mode)) return rc::AccessDenied;
    if (had && source >= 0 && identityOf(from) == identityOf(old)) return rc::AccessDenied;
    // The old copy goes first when its space is needed for the new one.
    if (had && freeFirst) {
        if (::unlinkat(folder, name, 0) != 0) return platform::fromErrno(errno);
        counted(to, -bytesOf(old));
        had = false;
    }
    const std::string part = partName(place.name);
    ScopedFd out(::openat(folder, part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          source >= 0 ? 0600 : 0644));
    if (out.fd < 0) return platform::fromErrno(errno);
    platform::lockByte(out.fd, kInUseOffset, F_WRLCK);
    ReturnCode code =
        source >= 0 ? platform::copyOpenFile(source, out.fd, verify) : writeAll(out.fd, text);
    struct stat after;
    if (code == rc::NoError && source >= 0 && ::fstat(source, &after) == 0 &&
        (after.st_size != from.st_size || nanoseconds(after.st_mtim) != nanoseconds(from.st_mtim) ||
         nanoseconds(after.st_ctim) != nanoseconds(from.st_ctim)))
        code = kChangedWhileCopied;
    if (code == rc::NoError && source < 0 && ::fsync(out.fd) != 0)
        code = platform::fromErrno(errno);
    if (code == rc::NoError && ::renameat(folder, part.c_str(), folder, name) != 0)
        code = platform::fromErrno(errno);
    if (code != rc::NoError) {
        ::unlinkat(folder, part.c_str(), 0);
        return code;
    }
    if (source < 0) syncFolder(folder); // the control file
    struct stat now;
    if (::fstat(out.fd, &now) == 0) counted(to, bytesOf(now) - (had ? bytesOf(old) : 0));
    return rc::NoError;
}

ReturnCode RealDisk::copy(const std::string& from, const std::string& to, bool verify,
                          bool freeFirst) {
    Place place;
    if (int error = openPlace(from, place)) return levelCode(error);
    // Opened once, without following a link and without waiting on a FIFO or a device.
    ScopedFd in(::openat(place.folder.fd, place.name.c_str(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (in.fd < 0) {
        if (errno == ENOENT) return rc::FileNotFound;
        return errno == ELOOP || errno == ENXIO ? rc::AccessDenied : platform::fromErrno(errno);
    }
    struct stat st;
    if (::fstat(in.fd, &st) != 0) return platform::fromErrno(errno);
    if (!S_ISREG(st.st_mode)) return rc::AccessDenied;
    return replace(to, in.fd, {}, verify, freeFirst);
}

ReturnCode RealDisk::readText(const std::string& path, std::string& out, std::size_t limit) {
    out.clear();
    Place place;
    if (int error = openPlace(path, place)) return levelCode(error);
    ScopedFd fd(::openat(place.folder.fd, place.name.c_str(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.fd < 0) return errno == ENOENT ? rc::FileNotFound : levelCode(errno);
    struct stat st;
    if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) return rc::AccessDenied;
    char block[65536];
    for (;;) {
        ssize_t got = ::read(fd.fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return platform::fromErrno(errno);
        if (got == 0) return rc::NoError;
        out.append(block, static_cast<std::size_t>(got));
        if (out.size() > limit) return rc::BadLength;
    }
}

ReturnCode RealDisk::writeText(const std::string& path, const std::string& text) {
    return replace(path, -1, text, false, false);
}

} // namespace archive

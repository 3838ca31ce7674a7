// Safe replacement: a flushed temporary file renamed over the original, or a guarded write in
// place.
#include "safe_write.h"

#include "ea.h"
#include "paths.h"

#include <cerrno>
#include <random>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

std::string nameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 8;

// A temporary file is named "." + the file's name (at most 200 bytes of it) + ".~" + eight
// letters or digits.
std::string temporaryPrefix(const std::string& path) {
    return "." + nameOf(path).substr(0, 200) + ".~";
}

bool isTemporaryName(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + kSuffixLength || !name.starts_with(prefix)) return false;
    for (char c : name.substr(prefix.size()))
        if (std::string_view(kLetters).find(c) == std::string_view::npos) return false;
    return true;
}

// A temporary file in use carries a lock on this byte (beside the share locks' byte, far beyond
// any data) for as long as its save runs; the lock goes with the process, so the temporary file
// of a save that was killed carries none.
constexpr std::int64_t kInUseOffset = (std::int64_t(1) << 62) - 1;

int lockInUse(int fd, short type) {
    return lockByte(fd, kInUseOffset, type);
}

bool lockHeldElsewhere(int e) {
    return e == EAGAIN || e == EACCES;
}

// A new file with an unguessable name beside `path`, created exclusively without following links
// and marked as in use. A name whose mark someone else holds is being removed by a later save:
// another name is tried.
int createSibling(const std::string& path, mode_t mode, std::string& tempPath) {
    std::random_device random;
    const std::string prefix = temporaryPrefix(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix;
        for (std::size_t i = 0; i < kSuffixLength; ++i)
            suffix.push_back(kLetters[random() % (sizeof kLetters - 1)]);
        tempPath = joinPath(folderOf(path), prefix + suffix);
        int fd = ::open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno != EEXIST) return fd;
            continue;
        }
        if (lockInUse(fd, F_WRLCK) == 0 || !lockHeldElsewhere(errno)) return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Removes the temporary files of earlier saves of `real` that nobody is writing any more: regular
// files of this user with exactly this naming and no in-use mark. Where record locks cannot be
// taken nothing is removed, since a save in progress could not be told from a dead one.
void removeStaleTemporaries(const std::string& real) {
    const std::string folder = folderOf(real);
    const std::string prefix = temporaryPrefix(real);
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing)) {
        if (!isTemporaryName(entry->d_name, prefix)) continue;
        const std::string candidate = joinPath(folder, entry->d_name);
        int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            lockInUse(fd, F_RDLCK) == 0 && ::lstat(candidate.c_str(), &named) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(candidate.c_str());
        ::close(fd);
    }
    ::closedir(listing);
}

void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Gives the temporary file the original's owner, permissions, access list and user attributes.
// `keepable` turns false when the owner cannot be kept (the caller then writes in place).
ReturnCode carryOver(const std::string& real, const struct stat& st, int tempFd, bool& keepable) {
    keepable = true;
    struct stat mine;
    if (::fstat(tempFd, &mine) != 0) return fromErrno(errno);
    if ((mine.st_uid != st.st_uid || mine.st_gid != st.st_gid) &&
        ::fchown(tempFd, st.st_uid, st.st_gid) != 0) {
        keepable = false;
        return rc::NoError;
    }
    if (::fchmod(tempFd, st.st_mode & 07777) != 0) return fromErrno(errno);
    int original = ::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (original < 0) {
        keepable = false;
        return rc::NoError;
    }
    ReturnCode code = copyUserEas(original, tempFd);
    char acl[4096];
    ssize_t n = ::fgetxattr(original, "system.posix_acl_access", acl, sizeof acl);
    if (n > 0) ::fsetxattr(tempFd, "system.posix_acl_access", acl, std::size_t(n), 0);
    ::close(original);
    return code;
}

// Writes over the file itself, keeping its inode (other hard links see the new contents). The old
// contents are copied aside first and put back when the write fails.
ReturnCode writeInPlace(const std::string& real, const ContentWriter& writer,
                        ReplaceReport& report) {
    report.inPlace = true;
    int fd = ::open(real.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fromErrno(errno);
    File target;
    target.adopt(fd, real, Access::ReadWrite);
    struct stat st;
    if (::fstat(fd, &st) != 0) return fromErrno(errno);
    if (!S_ISREG(st.st_mode)) return rc::AccessDenied;

    std::string asidePath = joinPath(tempFolder(), "westholm-aside-XXXXXX");
    int aside = ::mkostemp(asidePath.data(), O_CLOEXEC);
    if (aside < 0) return fromErrno(errno);
    File asideFile;
    asideFile.adopt(aside, asidePath, Access::ReadWrite);
    ReturnCode code = copyData(fd, aside);
    if (code == rc::NoError) code = asideFile.flush();
    if (code != rc::NoError) {
        ::unlink(asidePath.c_str());
        return code;
    }

    code = target.seek(0, SeekFrom::Begin);
    if (code == rc::NoError) code = writer(target);
    std::uint64_t end = 0;
    if (code == rc::NoError) code = target.seek(0, SeekFrom::Current, &end);
    if (code == rc::NoError) code = target.setSize(end);
    if (code == rc::NoError) code = target.flush();
    if (code == rc::NoError) {
        ::unlink(asidePath.c_str());
        return rc::NoError;
    }

    ReturnCode restore = target.seek(0, SeekFrom::Begin);
    if (restore == rc::NoError) restore = asideFile.seek(0, SeekFrom::Begin);
    if (restore == rc::NoError) restore = copyData(aside, fd);
    if (restore == rc::NoError) restore = target.setSize(std::uint64_t(st.st_size));
    if (restore == rc::NoError) restore = target.flush();
    if (restore == rc::NoError) {
        ::unlink(asidePath.c_str());
    } else {
        report.keptCopy = asidePath;
    }
    return code;
}

} // namespace

ReturnCode replaceFile(const std::string& path, const ContentWriter& writer,
                       const ReplaceOptions& options, File* reopened, ReplaceReport* report) {
    ReplaceReport scratch;
    ReplaceReport& rep = report ? *report : scratch;
    rep = ReplaceReport{};
    if (reopened) reopened->close();
    if (path.empty()) return rc::FileNotFound;

    std::string real;
    ReturnCode code = resolveLinks(path, real);
    if (code != rc::NoError) return code;
    struct stat st;
    const bool exists = ::lstat(real.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return fromErrno(errno);
    if (exists) {
        if (!S_ISREG(st.st_mode)) return rc::AccessDenied;
        if (::access(real.c_str(), W_OK) != 0) return fromErrno(errno);
        if (st.st_nlink > 1) return writeInPlace(real, writer, rep);
    }

    removeStaleTemporaries(real);
    std::string tempPath;
    int fd =
        createSibling(real, exists ? 0600 : mode_t(options.createPermissions & 07777), tempPath);
    if (fd < 0) {
        int e = errno;
        if (exists) return writeInPlace(real, writer, rep);
        return e == ENOENT ? missingCode(real) : fromErrno(e);
    }
    File out;
    out.adopt(fd, tempPath, Access::ReadWrite);
    auto abandon = [&](ReturnCode failure) {
        out.close();
        ::unlink(tempPath.c_str());
        return failure;
    };
    if (exists) {
        bool keepable = true;
        code = carryOver(real, st, fd, keepable);
        if (code != rc::NoError) return abandon(code);
        if (!keepable) {
            abandon(rc::NoError);
            return writeInPlace(real, writer, rep);
        }
    }
    // The lock is taken before the new file has its name, so no other process can slip in.
    if (options.keepShare != Share::DenyNone) {
        code = out.relock(options.keepShare);
        if (code != rc::NoError) return abandon(code);
    }
    code = writer(out);
    if (code == rc::NoError) code = out.flush();
    if (code == rc::NoError && ::rename(tempPath.c_str(), real.c_str()) != 0)
        code = fromErrno(errno);
    if (code != rc::NoError) return abandon(code);
    syncFolder(folderOf(real));

    lockInUse(fd, F_UNLCK); // the file is no longer a temporary one
    if (reopened && options.keepShare != Share::DenyNone) {
        Share share = out.share();
        int kept = out.release();
        reopened->adopt(kept, path, Access::ReadWrite);
        reopened->relock(share);
        reopened->seek(0, SeekFrom::Begin);
    }
    return rc::NoError;
}

ReturnCode replaceFile(const std::string& path, std::string_view contents,
                       const ReplaceOptions& options, File* reopened, ReplaceReport* report) {
    return replaceFile(
        path, [contents](File& out) { return out.write(contents.data(), contents.size()); },
        options, reopened, report);
}

} // namespace platform

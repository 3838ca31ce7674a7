// Safe replacement: a flushed temporary file renamed over the original, or a guarded write in
// place, both inside the folder the file was found in.
#include "safe_write.h"

#include "aside_copy.h"
#include "ea.h"
#include "paths.h"
#include "scoped_fd.h"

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
std::string temporaryPrefix(const std::string& name) {
    return "." + name.substr(0, 200) + ".~";
}

bool isTemporaryName(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + kSuffixLength || !name.starts_with(prefix)) return false;
    for (char c : name.substr(prefix.size()))
        if (std::string_view(kLetters).find(c) == std::string_view::npos) return false;
    return true;
}

int lockInUse(int fd, short type) {
    return lockByte(fd, kInUseLockOffset, type);
}

// A new file with an unguessable name beside `name` in `folder`, created exclusively without
// following links and marked as in use. A name whose mark someone else holds is being removed by
// a later save: another name is tried.
int createSibling(int folder, const std::string& name, mode_t mode, std::string& tempName) {
    std::random_device random;
    const std::string prefix = temporaryPrefix(name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix;
        for (std::size_t i = 0; i < kSuffixLength; ++i)
            suffix.push_back(kLetters[random() % (sizeof kLetters - 1)]);
        tempName = prefix + suffix;
        int fd = ::openat(folder, tempName.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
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

// Removes the temporary files of earlier saves of `name` that nobody is writing any more: regular
// files of this user with exactly this naming and no in-use mark. Where record locks cannot be
// taken nothing is removed, since a save in progress could not be told from a dead one.
void removeStaleTemporaries(int folder, const std::string& name) {
    const std::string prefix = temporaryPrefix(name);
    int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!listing) {
        if (listed >= 0) ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (!isTemporaryName(entry->d_name, prefix)) continue;
        ScopedFd fd{
            ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
        if (fd.fd < 0) continue;
        struct stat held, named;
        if (::fstat(fd.fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            lockInUse(fd.fd, F_RDLCK) == 0 &&
            ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(listing);
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file `name` in `folder`, opened without following a link, when it is still the file `st`
// describes; -1 otherwise (errno EXDEV when another file stands there now).
int openSame(int folder, const std::string& name, int flags, const struct stat& st) {
    ScopedFd fd{
        ::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    struct stat now;
    if (fd.fd < 0 || ::fstat(fd.fd, &now) != 0) return -1;
    if (!S_ISREG(now.st_mode) || !sameFile(now, st)) {
        errno = EXDEV;
        return -1;
    }
    return fd.take();
}

// Gives the temporary file the original's owner, permissions, access list and user attributes.
// `keepable` turns false when the owner cannot be kept (the caller then writes in place).
ReturnCode carryOver(int folder, const std::string& name, const struct stat& st, int tempFd,
                     bool& keepable) {
    keepable = true;
    struct stat mine;
    if (::fstat(tempFd, &mine) != 0) return fromErrno(errno);
    if ((mine.st_uid != st.st_uid || mine.st_gid != st.st_gid) &&
        ::fchown(tempFd, st.st_uid, st.st_gid) != 0) {
        keepable = false;
        return rc::NoError;
    }
    if (::fchmod(tempFd, st.st_mode & 07777) != 0) return fromErrno(errno);
    ScopedFd original{openSame(folder, name, O_RDONLY, st)};
    if (original.fd < 0) {
        if (errno == EXDEV) return rc::AccessDenied; // replaced while this save looked at it
        keepable = false;
        return rc::NoError;
    }
    ReturnCode code = copyUserEas(original.fd, tempFd);
    char acl[4096];
    ssize_t n = ::fgetxattr(original.fd, "system.posix_acl_access", acl, sizeof acl);
    if (n > 0) ::fsetxattr(tempFd, "system.posix_acl_access", acl, std::size_t(n), 0);
    return code;
}

void noteWritten(int folder, int fd, const std::string& real, FileIdentity& out) {
    struct stat f, d;
    if (::fstat(fd, &f) != 0 || ::fstat(folder, &d) != 0) return;
    out.real = real;
    out.folderDevice = std::uint64_t(d.st_dev);
    out.folderInode = std::uint64_t(d.st_ino);
    out.device = std::uint64_t(f.st_dev);
    out.inode = std::uint64_t(f.st_ino);
}

// Writes over the file itself, keeping its inode (other hard links see the new contents). The old
// contents are copied aside and on disk first; they are put back when the write fails, and stay
// where the next start finds them when this process never ends its write.
ReturnCode writeInPlace(int folder, const std::string& real, const struct stat& st,
                        const ContentWriter& writer, ReplaceReport& report) {
    report.inPlace = true;
    int fd = openSame(folder, nameOf(real), O_RDWR, st);
    if (fd < 0) return errno == EXDEV || errno == ELOOP ? rc::AccessDenied : fromErrno(errno);
    File target;
    target.adopt(fd, real, Access::ReadWrite);
    if (onKernelFileSystem(fd)) return rc::AccessDenied;

    AsideWriter aside;
    ReturnCode code = aside.make(fd, real);
    if (code != rc::NoError) return code;

    code = target.seek(0, SeekFrom::Begin);
    if (code == rc::NoError) code = writer(target);
    std::uint64_t end = 0;
    if (code == rc::NoError) code = target.seek(0, SeekFrom::Current, &end);
    if (code == rc::NoError) code = target.setSize(end);
    if (code == rc::NoError) code = target.flush();
    if (code == rc::NoError) {
        aside.remove();
        noteWritten(folder, fd, real, report.written);
        return rc::NoError;
    }

    ReturnCode restore = target.seek(0, SeekFrom::Begin);
    if (restore == rc::NoError && ::lseek(aside.data(), 0, SEEK_SET) < 0)
        restore = fromErrno(errno);
    if (restore == rc::NoError) restore = copyData(aside.data(), fd);
    if (restore == rc::NoError) restore = target.setSize(std::uint64_t(st.st_size));
    if (restore == rc::NoError) restore = target.flush();
    if (restore == rc::NoError)
        aside.remove();
    else
        report.keptCopy = aside.keep();
    return code;
}

// The folder the replacement works in, and the place's real path: the caller's known place, or
// where `path` leads now.
int openWorkFolder(const std::string& path, const ReplaceOptions& options, std::string& real,
                   ReturnCode& code) {
    code = rc::NoError;
    int folder;
    if (options.expected && options.expected->known()) {
        real = options.expected->real;
        folder = openKnownFolder(*options.expected);
    } else {
        if (code = resolveLinks(path, real); code != rc::NoError) return -1;
        folder = ::open(folderOf(real).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (folder < 0)
        code = errno == EXDEV    ? rc::AccessDenied
               : errno == ENOENT ? missingCode(real)
                                 : fromErrno(errno);
    return folder;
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
    ReturnCode code = rc::NoError;
    ScopedFd folder{openWorkFolder(path, options, real, code)};
    if (folder.fd < 0) return code;
    if (onKernelFileSystem(folder.fd)) return rc::AccessDenied;
    const std::string name = nameOf(real);
    struct stat st;
    bool exists = ::fstatat(folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) return fromErrno(errno);
    const FileIdentity* expected =
        options.expected && options.expected->known() ? options.expected : nullptr;
    if (exists && expected &&
        (!S_ISREG(st.st_mode) || std::uint64_t(st.st_dev) != expected->device ||
         std::uint64_t(st.st_ino) != expected->inode)) {
        // Something else stands where the file was: replaced as a whole, never followed.
        if (!options.overwriteReplaced || S_ISDIR(st.st_mode)) return rc::AccessDenied;
        exists = false;
    } else if (exists) {
        // A link here appeared after the name was resolved: it is not followed.
        if (!S_ISREG(st.st_mode)) return rc::AccessDenied;
        if (::faccessat(folder.fd, name.c_str(), W_OK, 0) != 0) return fromErrno(errno);
        if (st.st_nlink > 1) return writeInPlace(folder.fd, real, st, writer, rep);
    }

    removeStaleTemporaries(folder.fd, name);
    std::string tempName;
    int fd = createSibling(folder.fd, name,
                           exists ? 0600 : mode_t(options.createPermissions & 07777), tempName);
    if (fd < 0) {
        int e = errno;
        if (exists) return writeInPlace(folder.fd, real, st, writer, rep);
        return e == ENOENT ? missingCode(real) : fromErrno(e);
    }
    File out;
    out.adopt(fd, joinPath(folderOf(real), tempName), Access::ReadWrite);
    auto abandon = [&](ReturnCode failure) {
        out.close();
        ::unlinkat(folder.fd, tempName.c_str(), 0);
        return failure;
    };
    if (exists) {
        bool keepable = true;
        code = carryOver(folder.fd, name, st, fd, keepable);
        if (code != rc::NoError) return abandon(code);
        if (!keepable) {
            abandon(rc::NoError);
            return writeInPlace(folder.fd, real, st, writer, rep);
        }
    }
    // The lock is taken before the new file has its name, so no other process can slip in.
    if (options.keepShare != Share::DenyNone) {
        code = out.relock(options.keepShare);
        if (code != rc::NoError) return abandon(code);
    }
    code = writer(out);
    if (code == rc::NoError) code = out.flush();
    // The name is replaced as it stands: a link put there meanwhile is replaced, not followed.
    if (code == rc::NoError &&
        ::renameat(folder.fd, tempName.c_str(), folder.fd, name.c_str()) != 0)
        code = fromErrno(errno);
    if (code != rc::NoError) return abandon(code);
    ::fsync(folder.fd);
    noteWritten(folder.fd, fd, real, rep.written);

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

// Private files with predictable names: a stale one of ours goes, links and strangers' files stay.
#include "private_file.h"

#include "paths.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// 0 when nothing is there, 1 when a regular file of ours is, -1 for anything else.
int whatIsAt(const std::string& path, ReturnCode& code) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return 0;
        code = fromErrno(errno);
        return -1;
    }
    code = rc::AccessDenied;
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() ? 1 : -1;
}

} // namespace

ReturnCode createPrivateFile(const std::string& path, int& fd) {
    fd = -1;
    if (path.empty()) return rc::InvalidName;
    ReturnCode code = rc::NoError;
    int found = whatIsAt(path, code);
    if (found < 0) return code;
    if (found == 1 && ::unlink(path.c_str()) != 0 && errno != ENOENT) return fromErrno(errno);
    int f = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (f < 0) {
        if (errno == EEXIST) return rc::FileExists;
        if (errno == ELOOP) return rc::AccessDenied;
        return fromErrno(errno);
    }
    fd = f;
    return rc::NoError;
}

ReturnCode removePrivateFile(const std::string& path) {
    ReturnCode code = rc::NoError;
    int found = whatIsAt(path, code);
    if (found == 0) return rc::FileNotFound;
    if (found < 0) return code;
    if (::unlink(path.c_str()) != 0) return fromErrno(errno);
    return rc::NoError;
}

ReturnCode createFolders(const std::string& path, unsigned mode) {
    if (path.empty() || path[0] != '/') return rc::PathNotFound;
    int made = ::mkdir(path.c_str(), mode_t(mode));
    if (made != 0 && errno == ENOENT) {
        for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
             slash = path.find('/', slash + 1))
            if (::mkdir(path.substr(0, slash).c_str(), mode_t(mode)) != 0 && errno != EEXIST)
                return fromErrno(errno);
        made = ::mkdir(path.c_str(), mode_t(mode));
    }
    struct stat st;
    if (made != 0 && (errno != EEXIST || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
        return errno == EEXIST ? rc::AccessDenied : fromErrno(errno);
    return rc::NoError;
}

ReturnCode privateFolder(const std::string& path) {
    if (path.size() < 2 || path[0] != '/') return rc::PathNotFound;
    int made = ::mkdir(path.c_str(), 0700);
    if (made != 0 && errno == ENOENT) {
        // The folders above it are made as this one is, so nothing new is open to others.
        if (ReturnCode code = createFolders(folderOf(path), 0700); code != rc::NoError) return code;
        made = ::mkdir(path.c_str(), 0700);
    }
    if (made == 0) {
        // A restrictive umask may have taken the owner's own bits away.
        if (::chmod(path.c_str(), 0700) != 0) return fromErrno(errno);
    } else if (errno != EEXIST) {
        return fromErrno(errno);
    }
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return fromErrno(errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700)
        return rc::AccessDenied;
    return rc::NoError;
}

} // namespace platform

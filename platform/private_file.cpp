// Private files with predictable names: a stale one of ours goes, links and strangers' files stay.
#include "private_file.h"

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

} // namespace platform

// File system allocation data from statvfs, and copying files with their attributes and time.
#include "fs_info.h"

#include "ea.h"
#include "files.h"
#include "paths.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

std::string parentOf(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return folderOf(path);
}

// Reads both files from their starts and compares them; 29 when they differ.
ReturnCode compareFiles(int a, int b) {
    if (::lseek(a, 0, SEEK_SET) < 0 || ::lseek(b, 0, SEEK_SET) < 0) return fromErrno(errno);
    std::vector<char> left(1 << 16), right(1 << 16);
    File fa, fb;
    fa.adopt(::dup(a), {}, Access::Read);
    fb.adopt(::dup(b), {}, Access::Read);
    for (;;) {
        std::size_t gotA = 0, gotB = 0;
        ReturnCode code = fa.read(left.data(), left.size(), &gotA);
        if (code == rc::NoError) code = fb.read(right.data(), right.size(), &gotB);
        if (code != rc::NoError) return code;
        if (gotA != gotB || std::memcmp(left.data(), right.data(), gotA) != 0)
            return rc::WriteFault;
        if (gotA == 0) return rc::NoError;
    }
}

} // namespace

ReturnCode queryFsAllocation(const std::string& path, FsAllocation& out) {
    std::string at = path.empty() ? "." : path;
    for (int depth = 0; depth < 4096; ++depth) {
        struct statvfs vfs;
        if (::statvfs(at.c_str(), &vfs) == 0) {
            out.bytesPerSector = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
            out.sectorsPerUnit = 1;
            out.totalUnits = vfs.f_blocks;
            out.availableUnits = vfs.f_bavail;
            return rc::NoError;
        }
        if (errno != ENOENT && errno != ENOTDIR) return fromErrno(errno);
        std::string up = parentOf(at);
        if (up == at) break;
        at = up;
    }
    return rc::PathNotFound;
}

ReturnCode copyFile(const std::string& source, const std::string& target, bool verify) {
    File in;
    ReturnCode code = in.open(source, openForReading());
    if (code != rc::NoError) return code;
    struct stat from, to;
    if (::fstat(in.fd(), &from) != 0) return fromErrno(errno);
    if (::stat(target.c_str(), &to) == 0) {
        if (to.st_dev == from.st_dev && to.st_ino == from.st_ino) return rc::AccessDenied;
        if (S_ISDIR(to.st_mode)) return rc::AccessDenied;
    }
    // The old copy goes first so its space is free for the new one (a disk that held the old
    // copy has room for a same-sized new one), and a link there is replaced, never followed.
    if (::unlink(target.c_str()) != 0 && errno != ENOENT) return fromErrno(errno);
    int fd = ::open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno == ENOENT ? missingCode(target) : fromErrno(errno);
    File out;
    out.adopt(fd, target, Access::ReadWrite);

    code = copyData(in.fd(), fd);
    if (code == rc::NoError) code = copyUserEas(in.fd(), fd);
    if (code == rc::NoError && ::fchmod(fd, from.st_mode & 0777) != 0) code = fromErrno(errno);
    if (code == rc::NoError) {
        struct timespec times[2] = {from.st_atim, from.st_mtim};
        if (::futimens(fd, times) != 0) code = fromErrno(errno);
    }
    if (code == rc::NoError && verify) {
        code = out.flush();
        // Dropped from the cache so the comparison reads what reached the disk.
        if (code == rc::NoError) ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        if (code == rc::NoError) code = compareFiles(in.fd(), fd);
    }
    if (code != rc::NoError) {
        out.close();
        ::unlink(target.c_str());
    }
    return code;
}

} // namespace platform

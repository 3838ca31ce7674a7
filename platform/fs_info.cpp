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

// Trailing slashes go first so that "/a/b/" gives "/a" and not "/a/b". "/" and "." are their own
// parents, which ends the walk in queryFsAllocation.
std::string parentOf(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return folderOf(path);
}

// Reads both files from their starts and compares them; 29 when they differ.
ReturnCode compareFiles(int a, int b) {
    // Both files are read from byte 0. The target's position stands at its end after copyData.
    if (::lseek(a, 0, SEEK_SET) < 0 || ::lseek(b, 0, SEEK_SET) < 0) return fromErrno(errno);
    std::vector<char> left(1 << 16), right(1 << 16);
    File fa, fb;
    // The duplicates share each file's position but belong to fa and fb, which close them on
    // return; the caller's descriptors stay open.
    fa.adopt(::dup(a), {}, Access::Read);
    fb.adopt(::dup(b), {}, Access::Read);
    for (;;) {
        std::size_t gotA = 0, gotB = 0;
        ReturnCode code = fa.read(left.data(), left.size(), &gotA);
        if (code == rc::NoError) code = fb.read(right.data(), right.size(), &gotB);
        if (code != rc::NoError) return code;
        // A read returns fewer bytes only at the end, so chunks line up. A different count means
        // different lengths and gives 29.
        if (gotA != gotB || std::memcmp(left.data(), right.data(), gotA) != 0)
            return rc::WriteFault;
        // Both files ended together with every chunk equal.
        if (gotA == 0) return rc::NoError;
    }
}

} // namespace

ReturnCode queryFsAllocation(const std::string& path, FsAllocation& out) {
    std::string at = path.empty() ? "." : path;
    // A missing path climbs to its nearest existing folder, e.g. "/mnt/x/new/f" to "/mnt/x/new" to
    // "/mnt/x". Any error other than ENOENT or ENOTDIR stops the walk.
    for (int depth = 0; depth < 4096; ++depth) {
        struct statvfs vfs;
        if (::statvfs(at.c_str(), &vfs) == 0) {
            // f_frsize is the unit of f_blocks and f_bavail. f_bsize stands in when it is zero, so
            // one unit is one fragment.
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

ReturnCode copyOpenFile(int fromFd, int toFd, bool verify) {
    struct stat from;
    // The stat taken here gives the permissions and times applied after the data.
    if (::fstat(fromFd, &from) != 0 || ::lseek(fromFd, 0, SEEK_SET) < 0) return fromErrno(errno);
    ReturnCode code = copyData(fromFd, toFd);
    if (code == rc::NoError) code = copyUserEas(fromFd, toFd);
    // Only the 0777 bits are copied; setuid, setgid and sticky bits are left off.
    if (code == rc::NoError && ::fchmod(toFd, from.st_mode & 0777) != 0) code = fromErrno(errno);
    if (code == rc::NoError) {
        // Set after the data and attributes are written, so no later write moves the last-write
        // time again; index 0 is access, 1 modification.
        struct timespec times[2] = {from.st_atim, from.st_mtim};
        if (::futimens(toFd, times) != 0) code = fromErrno(errno);
    }
    if (code == rc::NoError && verify) {
        code = ::fsync(toFd) == 0 ? rc::NoError : fromErrno(errno);
        // Dropped from the cache so the comparison reads what reached the disk.
        if (code == rc::NoError) ::posix_fadvise(toFd, 0, 0, POSIX_FADV_DONTNEED);
        if (code == rc::NoError) code = compareFiles(fromFd, toFd);
    }
    return code;
}

} // namespace platform

// Telling whether a name still names the file it named when it was opened.
#include "file_identity.h"

#include "paths.h"
#include "scoped_fd.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Returns the text after the last slash, or the whole path when it has none; "a/b" gives "b".
std::string lastPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool sameFolder(const struct stat& st, const FileIdentity& identity) {
    return std::uint64_t(st.st_dev) == identity.folderDevice &&
           std::uint64_t(st.st_ino) == identity.folderInode;
}

} // namespace

// out is reset first, so every failure leaves it unknown. fstat reads the descriptor, not the
// name, so the recorded file is the one actually opened even if the name changed since. The folder
// is the folder of the resolved place, not of `path`.
ReturnCode identifyFile(const std::string& path, int fd, FileIdentity& out) {
    out = FileIdentity{};
    std::string real;
    if (ReturnCode code = resolveLinks(path, real); code != rc::NoError) return code;
    struct stat file, folder;
    if (::fstat(fd, &file) != 0) return fromErrno(errno);
    if (::stat(folderOf(real).c_str(), &folder) != 0) return fromErrno(errno);
    out.real = real;
    out.folderDevice = std::uint64_t(folder.st_dev);
    out.folderInode = std::uint64_t(folder.st_ino);
    out.device = std::uint64_t(file.st_dev);
    out.inode = std::uint64_t(file.st_ino);
    return rc::NoError;
}

int openKnownFolder(const FileIdentity& identity) {
    // ScopedFd closes the descriptor on each early return; take() hands it to the caller only
    // after the device and inode check passes.
    ScopedFd folder{::open(folderOf(identity.real).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd < 0) return -1;
    struct stat st;
    if (::fstat(folder.fd, &st) != 0) return -1;
    if (!sameFolder(st, identity)) {
        // errno is set by hand here because fstat succeeded and left nothing meaningful in it.
        errno = EXDEV;
        return -1;
    }
    return folder.take();
}

// The name must first resolve to the same place. The last part is then looked up inside the
// verified folder descriptor with AT_SYMLINK_NOFOLLOW, so a link put in the file's place counts as
// Replaced. Only ENOENT means Missing; any other lookup error is Replaced.
NameCheck checkName(const std::string& path, const FileIdentity& identity) {
    std::string real;
    if (resolveLinks(path, real) != rc::NoError || real != identity.real)
        return NameCheck::Replaced;
    ScopedFd folder{openKnownFolder(identity)};
    if (folder.fd < 0) return NameCheck::Replaced;
    struct stat st;
    if (::fstatat(folder.fd, lastPart(real).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? NameCheck::Missing : NameCheck::Replaced;
    if (!S_ISREG(st.st_mode) || std::uint64_t(st.st_dev) != identity.device ||
        std::uint64_t(st.st_ino) != identity.inode)
        return NameCheck::Replaced;
    return NameCheck::Same;
}

} // namespace platform

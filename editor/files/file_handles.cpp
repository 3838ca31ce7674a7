// A buffer's open file: closing it and comparing it with a path.
#include "editor/files/file_handles.h"

#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

void closeFileHandle(FileState& file) {
    if (file.fileHandle != kNoFile) ::close(file.fileHandle);
    file.fileHandle = kNoFile;
}

bool isSameFile(int fd, const std::string& path) {
    struct stat held, named;
    if (fd < 0 || ::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0) return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace quillet

// Open files with the suite's open actions and share modes; reading, writing, sizes and seeks.
#pragma once

#include "file_info.h"
#include "return_codes.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// What to do when the file exists / when it does not (both Fail is an invalid request, 87).
enum class IfExists { Fail, Open, Replace };
enum class IfMissing { Fail, Create };
enum class Access { Read, Write, ReadWrite };
// Deny-write is kept between processes with an open-file-description lock on one byte far beyond
// any data (offset 2^62): a holder with write access takes a write lock, so a second
// deny-write open, or any open for writing, fails with 32. Deny-read-write denies the same as
// deny-write: readers that deny nothing take no lock and cannot be refused.
enum class Share { DenyNone, DenyWrite, DenyReadWrite };
// The action taken by open (the numbers the suite's callers know).
enum class OpenAction { None = 0, Existed = 1, Created = 2, Replaced = 3 };
enum class SeekFrom { Begin, Current, End };

struct OpenMode {
    IfExists ifExists = IfExists::Open;
    IfMissing ifMissing = IfMissing::Fail;
    Access access = Access::Read;
    Share share = Share::DenyNone;
    // Refuse anything but a regular file with 5 (a FIFO or device never blocks the open).
    bool regularOnly = true;
    // Permissions of a created file (the process's umask applies).
    unsigned createPermissions = 0666;
    // False: a symbolic link as the last part of the path is refused with 5, never followed.
    bool followLinks = true;
};

// The usual modes, named as the callers use them.
OpenMode openForReading();       // open if it exists, read, deny none
OpenMode openForUpdate();        // open if it exists, read-write, deny write
OpenMode createNew(Share share); // create, fail if it exists, read-write

// An open file (close-on-exec). Closing drops its share lock.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Returns 0, 2/3 missing, 5 access denied or not a regular file, 32 sharing violation,
    // 80 the file exists (IfExists::Fail), 87 both actions Fail, or the errno's code.
    ReturnCode open(const std::string& path, const OpenMode& mode, OpenAction* action = nullptr);
    void close();

    // Reads up to `size` bytes (fewer only at the end of the file).
    ReturnCode read(void* buffer, std::size_t size, std::size_t* got);
    // Writes all `size` bytes; `written` (may be null) tells how many made it before an error.
    ReturnCode write(const void* data, std::size_t size, std::size_t* written = nullptr);
    ReturnCode seek(std::int64_t offset, SeekFrom from, std::uint64_t* position = nullptr);
    ReturnCode setSize(std::uint64_t size);
    ReturnCode querySize(std::uint64_t& size) const;
    ReturnCode queryInfo(FileInfo& out) const { return queryFileInfo(*this, out); }
    // Flushes the data to the disk (fsync).
    ReturnCode flush();

    // Takes the share lock again on this file's descriptor, e.g. after the file was replaced by a
    // new one and this object now holds the new descriptor.
    ReturnCode relock(Share share);
    // Takes over a descriptor (made close-on-exec); the path and access are remembered for
    // queries and locking. No lock is taken.
    void adopt(int fd, std::string path, Access access);
    // Gives the descriptor up without closing it.
    int release();

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    Access access() const { return access_; }
    Share share() const { return share_; }

private:
    int fd_ = -1;
    std::string path_;
    Access access_ = Access::Read;
    Share share_ = Share::DenyNone;
};

// Takes the share lock that `share` and `access` call for on `fd` (nothing for deny-none
// readers). 32 when another open file holds a conflicting lock. File systems without such
// locks are treated as having no other holder.
ReturnCode takeShareLock(int fd, Access access, Share share);

// Sets a record lock of `type` (F_RDLCK, F_WRLCK, F_UNLCK) on the one byte at `offset` of the
// open file `fd`, held by the open file itself; 0 or -1 with errno.
int lockByte(int fd, std::int64_t offset, short type);

// The byte that marks a file of ours as being written (beside the share locks' byte, far beyond
// any data): a writer holds a write lock on it for as long as it works on the file, and the lock
// goes with its process, so a file whose writer was killed carries none.
inline constexpr std::int64_t kInUseLockOffset = (std::int64_t(1) << 62) - 1;
// Whether a lockByte failure with `errorNumber` means that another open file holds the lock.
inline bool lockHeldElsewhere(int errorNumber) {
    return errorNumber == EAGAIN || errorNumber == EACCES;
}

// Whether the open file or folder `fd` lies on one of the kernel's own file systems (/proc,
// /sys, debugfs, cgroups and the like), whose files are no text a save may write over.
bool onKernelFileSystem(int fd);

// Copies from `fromFd`'s position to its end onto `toFd` at its position; `copied` (may be null)
// counts the bytes written.
ReturnCode copyData(int fromFd, int toFd, std::uint64_t* copied = nullptr);

// Removes a file (5 for a directory).
ReturnCode deleteFile(const std::string& path);
// Creates one folder level (mode 0777 less the umask); 5 when it exists as a file or folder.
ReturnCode createDirectory(const std::string& path);
// The code for a path that open() or stat() reported missing: 3 when its folder is missing too.
ReturnCode missingCode(const std::string& path);

// Writes all of `text` to an output stream (standard output or error, a pipe), going on after
// interrupted and partial writes. A stream that fails or was closed loses the text, never the
// work: batch runs report to streams their readers may close early.
void writeToStream(int fd, std::string_view text);

// Opens /dev/null on each of the standard streams (0, 1, 2) that is closed, at a program's start:
// otherwise the first files and pipes the program opens would take their numbers, and what it
// writes to standard error would land in them.
void keepStandardStreamsOpen();

} // namespace platform

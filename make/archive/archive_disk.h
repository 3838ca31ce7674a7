// The disk layer under backup and restore: what the archive asks of the medium mounted at the
// archive path and of the project's files. The real layer works on the file system; tests put a
// fake with chosen sizes and media in its place.
#pragma once

#include "platform/fs_info.h"
#include "platform/return_codes.h"

#include <cstdint>
#include <string>

namespace archive {

using platform::ReturnCode;

// One file as the archive sees it. Symbolic links are not followed: a link, a folder, a FIFO
// or a device is never a regular file, so it is neither read nor written as one.
struct DiskFile {
    bool exists = false;
    bool regular = false;
    std::uint64_t size = 0;
    std::uint64_t allocated = 0; // bytes the file occupies on its medium
    std::uint64_t eaSize = 0;    // size of its extended-attribute list
    std::int64_t stamp = 0;      // last-write time, nanoseconds
    std::int64_t changed = 0;    // status-change time, nanoseconds: moves with every write
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool sameFile(const DiskFile& other) const {
        return exists && other.exists && device == other.device && inode == other.inode;
    }
    // Nothing about the contents changed between two looks.
    bool sameState(const DiskFile& other) const {
        return exists == other.exists && size == other.size && stamp == other.stamp &&
               changed == other.changed && sameFile(other);
    }
};

class Disk {
public:
    virtual ~Disk() = default;

    // The medium holding `path` (or its nearest existing parent) can be reached.
    virtual bool attached(const std::string& path) = 0;
    virtual ReturnCode allocation(const std::string& path, platform::FsAllocation& out) = 0;
    // Names the medium now at `path`: it changes when another medium is put there.
    virtual std::string medium(const std::string& path) = 0;
    // A file system of its own is mounted at `path` (not the folder of the one above it).
    virtual bool mounted(const std::string& path) = 0;

    virtual DiskFile query(const std::string& path) = 0;
    virtual bool isFolder(const std::string& path) = 0;
    // Creates the last level of `path`.
    virtual ReturnCode makeFolder(const std::string& path) = 0;
    virtual ReturnCode remove(const std::string& path) = 0;
    // Copies data, permissions, user extended attributes and the last-write time. The target
    // appears whole or not at all: an interrupted or failed copy never leaves a partial file
    // under the target's name. With `freeFirst` an existing target is removed before the copy
    // (its space is needed); otherwise it is replaced only when the copy is complete.
    virtual ReturnCode copy(const std::string& from, const std::string& to, bool verify,
                            bool freeFirst) = 0;

    // Reads a small text file whole (at most `limit` bytes; 24 when it is longer).
    virtual ReturnCode readText(const std::string& path, std::string& out, std::size_t limit) = 0;
    // Creates or truncates a text file with `text`.
    virtual ReturnCode writeText(const std::string& path, const std::string& text) = 0;
};

// The file system itself. With a capacity, a disk holds at most that many bytes, counted as the
// space the files below the archive path take: an archive can be split into folders of a
// chosen size.
class RealDisk : public Disk {
public:
    explicit RealDisk(std::uint64_t capacity = 0) : capacity_(capacity) {}
    bool attached(const std::string& path) override;
    ReturnCode allocation(const std::string& path, platform::FsAllocation& out) override;
    std::string medium(const std::string& path) override;
    bool mounted(const std::string& path) override;
    DiskFile query(const std::string& path) override;
    bool isFolder(const std::string& path) override;
    ReturnCode makeFolder(const std::string& path) override;
    ReturnCode remove(const std::string& path) override;
    ReturnCode copy(const std::string& from, const std::string& to, bool verify,
                    bool freeFirst) override;
    ReturnCode readText(const std::string& path, std::string& out, std::size_t limit) override;
    ReturnCode writeText(const std::string& path, const std::string& text) override;

private:
    std::uint64_t capacity_;
};

} // namespace archive

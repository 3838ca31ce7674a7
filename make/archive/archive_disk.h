// The disk layer under backup and restore: what the archive asks of the medium mounted at the
// archive path and of the project's files. The real layer works on the file system; tests put a
// fake with chosen sizes and media in its place.
#pragma once

#include "platform/fs_info.h"
#include "platform/return_codes.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace archive {

using platform::ReturnCode;

// Answers of the disk layer beside the system's codes: a write into the archive that would land
// in the project's root folder, or replace or remove one of the project's files, is refused; a
// copy whose source changed while it was read is not put in place.
inline constexpr ReturnCode kLandsInProject = 0x10001;
inline constexpr ReturnCode kReplacesProjectFile = 0x10002;
inline constexpr ReturnCode kChangedWhileCopied = 0x10003;

// One file as the archive sees it. Symbolic links are not followed: a link, a folder, a FIFO
// or a device is never a regular file, so it is neither read nor written as one. Below the
// archive path no level is followed either: a name reached through a link there exists but is
// not a regular file.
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

// What one backup or restore works on. Every name below `archive` is reached from the archive
// folder without following a symbolic link; nothing written into the archive may land in
// `projectRoot` (empty: none) or replace or remove one of `projectFiles`. Both are compared by
// device and inode when the write is made, so no spelling of a path ("..", a link) gets past.
struct Bounds {
    std::string archive;
    std::string projectRoot;
    std::vector<std::string> projectFiles;
};

class Disk {
public:
    virtual ~Disk() = default;

    // Sets the bounds for the work that starts.
    virtual void begin(const Bounds& bounds) = 0;
    // The folder at `path`, as it is or as it would be created, lies in the project's root.
    virtual bool landsInProject(const std::string& path) = 0;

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
    // Copies data, permissions, user extended attributes and the last-write time. The source is
    // opened once, without following a link, and must be a regular file. The target appears
    // whole or not at all: the copy is written beside it and renamed over it when complete, so
    // an interruption never leaves a partial file under the target's name, and a link there is
    // replaced, never followed. With `freeFirst` an existing target is removed before the copy
    // (its space is needed). A source that changed while it was read is not put in place.
    virtual ReturnCode copy(const std::string& from, const std::string& to, bool verify,
                            bool freeFirst) = 0;

    // Reads a small regular file whole (at most `limit` bytes; 24 when it is longer).
    virtual ReturnCode readText(const std::string& path, std::string& out, std::size_t limit) = 0;
    // Replaces a text file by one holding `text`, whole or not at all, as copy does.
    virtual ReturnCode writeText(const std::string& path, const std::string& text) = 0;
};

// The file system itself. With a capacity, a disk holds at most that many bytes, counted as the
// space the files below the archive path take: an archive can be split into folders of a
// chosen size. That space is counted by walking the archive once for each medium; the layer's
// own copies and removals keep the count after that.
//
// A copy is written to ".<name>.anvil~<8 hex digits>.part" beside its target; such partial copies
// that an interrupted run left behind (this user's, no longer written) are removed the first
// time a run writes into their folder.
class RealDisk : public Disk {
public:
    explicit RealDisk(std::uint64_t capacity = 0) : capacity_(capacity) {}
    void begin(const Bounds& bounds) override;
    bool landsInProject(const std::string& path) override;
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

    // Entries looked at by the walks that count the archive's space (a probe for tests).
    std::uint64_t entriesWalked() const { return walked_; }

    using Identity = std::pair<std::uint64_t, std::uint64_t>; // device, inode

private:
    struct Place;
    bool belowArchive(const std::string& path) const;
    bool inArchive(const std::string& path) const;
    int openPlace(const std::string& path, Place& place) const;
    bool folderInProject(int folder) const;
    ReturnCode guard(const std::string& path, const Place& place) const;
    void removeStaleParts(const std::string& path, int folder);
    void counted(const std::string& path, std::int64_t bytes);
    ReturnCode replace(const std::string& to, int source, const std::string& text, bool verify,
                       bool freeFirst);

    std::uint64_t capacity_;
    Bounds bounds_;
    std::set<Identity> projectRoot_;
    std::set<Identity> projectFiles_;
    std::set<Identity> tidied_;
    // The space the files below the archive take, counted for one medium.
    std::string countedMedium_;
    std::uint64_t used_ = 0;
    std::uint64_t walked_ = 0;
};

} // namespace archive

// The in-memory disk layer of the archive's tests.
#include "fake_disk.h"

#include <algorithm>

namespace archive_test {

using archive::ReturnCode;
namespace rc = platform::rc;

// The new medium goes at the end of media_, and its index is its position there. It is not
// inserted until insert() is called with that index.
std::size_t FakeDisk::addMedium(std::uint64_t units, std::uint64_t cluster) {
    Medium medium;
    medium.units = units;
    medium.cluster = cluster;
    media_.push_back(medium);
    return media_.size() - 1;
}

// Whether a path belongs to a medium is decided by Archive::inside against the mount path given to
// the constructor.
bool FakeDisk::onMedium(const std::string& path) const {
    return archive::Archive::inside(path, mount_);
}

// Project paths always get the project store. Medium paths get the files of the inserted medium,
// or nullptr while none is in, which callers must check.
std::map<std::string, FakeFile>* FakeDisk::storeFor(const std::string& path) {
    if (!onMedium(path)) return &project_;
    return current_ == kNone ? nullptr : &media_[current_].files;
}

std::set<std::string>* FakeDisk::foldersFor(const std::string& path) {
    if (!onMedium(path)) return &projectFolders_;
    return current_ == kNone ? nullptr : &media_[current_].folders;
}

// Every call creates a new inode number, so putting a file again replaces it with what looks like
// a new file.
void FakeDisk::put(const std::string& path, std::string data, std::int64_t stamp,
                   std::uint64_t eaSize) {
    auto* store = storeFor(path);
    FakeFile file{std::move(data), stamp, eaSize, true, nextInode_++};
    (*store)[path] = file;
    // Its folders exist.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        foldersFor(path)->insert(path.substr(0, slash));
}

const FakeFile* FakeDisk::find(const std::string& path) {
    auto* store = storeFor(path);
    if (!store) return nullptr;
    auto at = store->find(path);
    return at == store->end() ? nullptr : &at->second;
}

// The path is split at '/' from offset 1. Empty and "." levels are dropped, and ".." removes the
// previous level but never goes above the root, so "/p/x/../a" is compared as "/p/a".
bool FakeDisk::landsInProject(const std::string& path) {
    std::vector<std::string> levels;
    for (std::size_t start = 1; start <= path.size();) {
        std::size_t end = std::min(path.find('/', start), path.size());
        std::string level = path.substr(start, end - start);
        if (level == "..") {
            if (!levels.empty()) levels.pop_back();
        } else if (!level.empty() && level != ".") {
            levels.push_back(level);
        }
        start = end + 1;
    }
    std::string plain;
    for (const std::string& level : levels)
        plain += "/" + level;
    // With no project root set, nothing lands in the project. A path that reduces to no levels is
    // compared as "/".
    return !bounds_.projectRoot.empty() &&
           archive::Archive::inside(plain.empty() ? "/" : plain, bounds_.projectRoot);
}

// Project paths are always attached; medium paths only while a medium is inserted.
bool FakeDisk::attached(const std::string& path) {
    return !onMedium(path) || current_ != kNone;
}

// Used space is counted in whole clusters per file: 1000 bytes with 512-byte clusters uses 2.
// Folders use nothing, and available units never go below 0.
ReturnCode FakeDisk::allocation(const std::string& path, platform::FsAllocation& out) {
    if (!onMedium(path)) return rc::InvalidDrive;
    if (current_ == kNone) return rc::NotReady;
    const Medium& m = media_[current_];
    std::uint64_t used = 0;
    for (const auto& [name, file] : m.files)
        used += (file.data.size() + m.cluster - 1) / m.cluster;
    out.bytesPerSector = m.cluster;
    out.sectorsPerUnit = 1;
    out.totalUnits = m.units;
    out.availableUnits = used < m.units ? m.units - used : 0;
    return rc::NoError;
}

std::string FakeDisk::medium(const std::string&) {
    return current_ == kNone ? std::string("none") : std::to_string(current_);
}

// A missing file returns the default DiskFile. media_[current_] is reached only after find
// succeeded, which for a medium path requires an inserted medium.
archive::DiskFile FakeDisk::query(const std::string& path) {
    archive::DiskFile out;
    const FakeFile* file = find(path);
    if (!file) return out;
    out.exists = true;
    out.regular = file->regular;
    out.size = file->data.size();
    std::uint64_t cluster = onMedium(path) ? media_[current_].cluster : 512;
    // The allocated size is rounded up to a whole cluster (1000 bytes → 1024 with 512-byte
    // clusters), and project files always use 512.
    out.allocated = (out.size + cluster - 1) / cluster * cluster;
    out.eaSize = file->eaSize;
    out.stamp = out.changed = file->stamp;
    // Project files get device 0 and media get their index plus 1, so medium 0 is device 1 and
    // never matches the project.
    out.device = onMedium(path) ? current_ + 1 : 0;
    out.inode = file->inode;
    return out;
}

bool FakeDisk::isFolder(const std::string& path) {
    auto* folders = foldersFor(path);
    // "/" counts as a folder only when a folder set exists, so with no medium inserted, a medium's
    // "/" is not a folder.
    return folders && (folders->count(path) || path == "/");
}

ReturnCode FakeDisk::makeFolder(const std::string& path) {
    auto* folders = foldersFor(path);
    if (!folders) return rc::NotReady;
    // For "/a" the parent is the empty string, which is accepted, so top-level folders need no
    // parent check.
    std::string parent = path.substr(0, path.find_last_of('/'));
    if (!parent.empty() && !isFolder(parent)) return rc::PathNotFound;
    folders->insert(path);
    return rc::NoError;
}

ReturnCode FakeDisk::remove(const std::string& path) {
    auto* store = storeFor(path);
    if (!store || !store->erase(path)) return rc::FileNotFound;
    return rc::NoError;
}

// The checks run in this order: a missing or non-regular source gives FileNotFound, no target
// store gives NotReady, a missing target folder gives PathNotFound, then copyFails applies. copies
// counts every copy that gets past these checks, including one that later fails with DiskFull.
ReturnCode FakeDisk::copy(const std::string& from, const std::string& to, bool, bool freeFirst) {
    const FakeFile* source = find(from);
    auto* target = storeFor(to);
    if (!source || !source->regular) return rc::FileNotFound;
    if (!target) return rc::NotReady;
    std::string parent = to.substr(0, to.find_last_of('/'));
    if (!isFolder(parent)) return rc::PathNotFound;
    if (copyFails) return copyFails;
    ++copies;
    // With freeFirst, the old target is erased before the space check, so its clusters count as
    // free. It stays erased even if DiskFull follows.
    if (freeFirst) target->erase(to);
    FakeFile copy = *source;
    copy.inode = nextInode_++;
    if (onMedium(to)) {
        const Medium& m = media_[current_];
        platform::FsAllocation data;
        allocation(to, data);
        if ((copy.data.size() + m.cluster - 1) / m.cluster > data.availableUnits)
            return rc::DiskFull;
    }
    (*target)[to] = copy;
    // While a count set by changeWhileCopied remains, each copy uses one and bumps the source's
    // stamp by 1 after the copy is stored.
    auto changing = changing_.find(from);
    if (changing != changing_.end() && changing->second > 0) {
        --changing->second;
        storeFor(from)->at(from).stamp += 1; // written to while the copy ran
    }
    return rc::NoError;
}

// A file larger than limit gives BadLength and leaves out untouched.
ReturnCode FakeDisk::readText(const std::string& path, std::string& out, std::size_t limit) {
    const FakeFile* file = find(path);
    if (!file) return rc::FileNotFound;
    if (file->data.size() > limit) return rc::BadLength;
    out = file->data;
    return rc::NoError;
}

ReturnCode FakeDisk::writeText(const std::string& path, const std::string& text) {
    auto* store = storeFor(path);
    if (!store) return rc::NotReady;
    // The stamp and eaSize are 0, and no folders are created for the path.
    FakeFile file{text, 0, 0, true, nextInode_++};
    (*store)[path] = file;
    return rc::NoError;
}

} // namespace archive_test

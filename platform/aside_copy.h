// The copy of a file's previous contents that a write in place keeps aside, where a later start
// finds it when the write never finished (the program was killed, the machine went down).
//
// A copy is two files in this user's aside folder: the contents ("aside-<id>.copy") and, written
// after the contents are on disk, a record ("aside-<id>.info") naming the file they belong to.
// The writer marks the copy in use (a lock that goes with its process), so a copy still being
// written is never offered or removed; one whose writer is gone and whose record is there is
// the previous contents of a file whose write in place did not end.
#pragma once

#include "file_identity.h"
#include "return_codes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// This user's aside folder: $XDG_STATE_HOME/westholm/aside (by default
// ~/.local/state/westholm/aside), created with mode 0700 when `create` asks for it (else 3 when
// it is missing); 5 when it is anything else than a folder of this user that nobody else may
// enter.
ReturnCode asideFolder(std::string& out, bool create = true);

// A copy left behind, as its record describes it.
struct AsideCopy {
    std::string record;       // the record's path
    std::string data;         // the copy's path
    std::string path;         // the file it belongs to (its real path)
    std::uint64_t device = 0; // and that file's identity when the copy was made
    std::uint64_t inode = 0;
    std::uint64_t size = 0; // the bytes of the previous contents
};

// Keeps a file's previous contents aside while it is written in place.
class AsideWriter {
public:
    AsideWriter() = default;
    ~AsideWriter();
    AsideWriter(const AsideWriter&) = delete;
    AsideWriter& operator=(const AsideWriter&) = delete;

    // Copies the open file `fd` (from its start) aside for the file `path` whose device and
    // inode `fd` has, flushes the copy to the disk and then writes its record. When this
    // returns 0 the file may be written: whatever happens next, the copy can be found.
    ReturnCode make(int fd, const std::string& path);
    // The copy, open for reading the previous contents back.
    int data() const { return data_; }
    // The write ended well (or the old contents were put back): the record goes first, then
    // the copy.
    void remove();
    // The old contents could not be put back: record and copy stay for the next start to offer;
    // the copy's path.
    std::string keep();

private:
    int data_ = -1;
    std::string record_;
    std::string dataPath_;
};

// The copies left for the file `file` (same real path, device and inode) whose writer is gone,
// oldest first (the oldest holds the contents from before the first interrupted write). Records
// without their copy, and copies that lost their record before it was written, are removed on
// the way. Nothing is made: without an aside folder there are no copies.
std::vector<AsideCopy> findAsideCopies(const FileIdentity& file);

// Puts the copy's contents back into its file, written in place through the file's own name
// without following a link, and only when that is still the file the copy was made of (5
// otherwise); then removes the copy. 0 or the first error (the copy then stays).
ReturnCode restoreAsideCopy(const AsideCopy& copy);

// Removes a copy (the record first) the user no longer wants.
void discardAsideCopy(const AsideCopy& copy);

} // namespace platform

// Which file a name stood for when it was opened, so a later write can tell whether the name still
// names that file or something was put in its place.
#pragma once

#include "return_codes.h"

#include <cstdint>
#include <string>

namespace platform {

// A file as it was found: the place its name led to (the name with the links of its last part
// followed), the folder that place is in, and the file itself, each by device and inode.
struct FileIdentity {
    std::string real; // empty: nothing is known
    std::uint64_t folderDevice = 0;
    std::uint64_t folderInode = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool known() const { return !real.empty(); }
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the open file `fd`, which was opened by the name `path`. 0, or the code when
// the file, the place or its folder cannot be examined.
ReturnCode identifyFile(const std::string& path, int fd, FileIdentity& out);

// What `path` names now, against `identity`: the same file at the same place; nothing (the
// file was removed; its folder is the one it was in); or something else (the name leads through
// another link, the folder was replaced, or another file, a link or anything else stands where
// the file was).
enum class NameCheck { Same, Missing, Replaced };
NameCheck checkName(const std::string& path, const FileIdentity& identity);

// The folder of `identity`'s place, opened (O_PATH is not enough for *at calls that create) and
// checked to be the folder the file was in: a descriptor, or -1 with errno (EXDEV: another
// folder stands at that path now).
int openKnownFolder(const FileIdentity& identity);

} // namespace platform

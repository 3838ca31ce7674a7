// File system allocation data and copying a file with its attributes and time.
#pragma once

#include "return_codes.h"

#include <cstdint>
#include <string>

namespace platform {

struct FsAllocation {
    std::uint64_t bytesPerSector = 0; // the file system's fragment size
    std::uint64_t sectorsPerUnit = 1;
    std::uint64_t totalUnits = 0;
    std::uint64_t availableUnits = 0; // units an unprivileged user may still use
};

// Allocation data of the file system holding `path`, or its nearest existing parent folder (a
// drive is "attached" when this succeeds).
ReturnCode queryFsAllocation(const std::string& path, FsAllocation& out);

// Copies the data, the user extended attributes, the permissions and the last-write time of the
// open file `fromFd` (read from its start) onto the open, empty file `toFd`. With `verify` the copy
// is flushed to the disk and read back to compare (29 on a mismatch). Where the two files are
// found and how a failed copy is cleared away is the caller's part.
ReturnCode copyOpenFile(int fromFd, int toFd, bool verify);

} // namespace platform

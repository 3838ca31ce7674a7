// Replacing a file's contents so that the previous file is never destroyed.
#pragma once

#include "files.h"
#include "return_codes.h"

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Writes the whole new contents into `out` in order, from its start (with File::write); the file
// ends where the writer stops. A non-zero result stops the replacement; the previous file stays
// as it was.
using ContentWriter = std::function<ReturnCode(File& out)>;

struct ReplaceOptions {
    // When not DenyNone and the file was replaced by a new one, the new file is handed back open
    // read-write in `reopened` with this share lock taken before it got its name, so the lock is
    // never dropped across the replacement. After a write in place `reopened` stays closed: the
    // caller's own open file still refers to the same file and keeps its lock.
    Share keepShare = Share::DenyNone;
    // Permissions of a file that did not exist yet (umask applies).
    unsigned createPermissions = 0666;
};

struct ReplaceReport {
    bool inPlace = false; // written over the old file after copying it aside
    std::string keptCopy; // the aside copy, kept only when restoring the old contents failed
};

// Replaces the contents of `path` (a missing file is created). Symbolic links are followed to the
// real file. Normally the contents go to a temporary file in the same folder, are flushed, get the
// original's permissions, owner and user extended attributes, and are renamed over the original.
// The temporary file is named "." + the file's name + ".~" + eight letters or digits; such files
// that an earlier, interrupted replacement of the same file left behind (this user's, no longer
// being written) are removed first.
// When that cannot be done (the file has other hard links, the folder cannot take a new file, the
// owner cannot be kept) the old contents are copied aside, the file is written in place and, if
// that fails, restored from the copy. Returns 0 or the first error (112 when the disk is full).
// Sharing is the caller's part: it holds the file, or opens it deny-write first, so that another
// holder's denial is respected (the replacement itself takes no lock on the old file, which would
// meet the caller's own).
ReturnCode replaceFile(const std::string& path, const ContentWriter& writer,
                       const ReplaceOptions& options = {}, File* reopened = nullptr,
                       ReplaceReport* report = nullptr);

// The same for contents held in memory.
ReturnCode replaceFile(const std::string& path, std::string_view contents,
                       const ReplaceOptions& options = {}, File* reopened = nullptr,
                       ReplaceReport* report = nullptr);

} // namespace platform

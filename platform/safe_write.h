// Replacing a file's contents so that the previous file is never destroyed.
#pragma once

#include "file_identity.h"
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
    // The file as the caller found it (identifyFile). The replacement then works on that file's
    // place in the folder it was in, whatever `path` leads to now, and never follows a link
    // that was put there since: a folder that was replaced, or anything but that same file at
    // the place (another file, a link, a folder), is refused with 5.
    const FileIdentity* expected = nullptr;
    // With `expected`: another file or a link standing at the place is replaced by the new file
    // (never followed, never written into). The folder must still be the one it was.
    bool overwriteReplaced = false;
};

struct ReplaceReport {
    bool inPlace = false; // written over the old file after copying it aside
    // The aside copy (aside_copy.h), kept with its record only when putting the old contents
    // back failed; the next load of the file offers it.
    std::string keptCopy;
    FileIdentity written; // the file that now holds the contents, at its place
};

// Replaces the contents of `path` (a missing file is created). Symbolic links are followed to the
// real file. Normally the contents go to a temporary file in the same folder, are flushed, get the
// original's permissions, owner and user extended attributes, and are renamed over the original.
// The temporary file is named "." + the file's name + ".~" + eight letters or digits; such files
// that an earlier, interrupted replacement of the same file left behind (this user's, no longer
// being written) are removed first.
// When that cannot be done (the file has other hard links, the folder cannot take a new file, the
// owner cannot be kept) the old contents are copied aside (aside_copy.h: complete and on disk
// before the file is touched, where a later start finds them if the write never ends), the file
// is written in place and, if that fails, restored from the copy. Returns 0 or the first error
// (112 when the disk is full). Files of the kernel's own file systems (/proc, /sys) and anything
// but a regular file are refused with 5.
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

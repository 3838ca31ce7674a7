// Files and folders of ours with predictable names: created fresh, private, never via a link.
#pragma once

#include "return_codes.h"

#include <string>

namespace platform {

// Creates `path` for writing with O_EXCL|O_NOFOLLOW, mode 0600 and close-on-exec, and stores
// the descriptor in `fd`. A regular file of ours left under that name (by an earlier run) is
// removed first; anything else there (a link, a folder, another user's file) is not touched
// and the creation fails with AccessDenied. Another process creating the name between the
// removal and the creation makes it fail with FileExists.
ReturnCode createPrivateFile(const std::string& path, int& fd);

// Removes `path` when it is a regular file of ours; anything else is left alone.
ReturnCode removePrivateFile(const std::string& path);

// Creates the folder `path` and the missing folders above it with `mode` (the umask applies);
// 0 when it is a folder now (made or already there).
ReturnCode createFolders(const std::string& path, unsigned mode);

// Makes sure `path` is a folder of this user's that nobody else may enter: created with mode 0700
// when missing (missing folders above it too, also 0700). Anything else there than a real folder
// (not a link) of this user with mode 0700 is refused with 5.
ReturnCode privateFolder(const std::string& path);

} // namespace platform

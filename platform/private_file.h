// Files of ours with predictable names in shared folders: created fresh, private, never via a link.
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

} // namespace platform

// Path names in their Linux form: classifying, resolving against a base, changing directory.
#pragma once

#include "return_codes.h"

#include <string>
#include <string_view>

namespace platform {

// How a name may be used as a path:
//   0 not usable (empty, "." or "..", any name of at most two bytes starting with ".",
//     or a relative name ending in "/"),
//   1 absolute (starts with "/", even when it ends in "/"),
//   2 relative with a folder part (starts with "." or contains "/"),
//   3 a plain name.
int classifyPath(std::string_view name);

// Makes `name` absolute against the folder `base`: class 1 as it is, class 3 base + "/" + name,
// class 2 with each leading "./" dropped and each leading "../" taking the base's last level
// away, then joined with "/". Class 0 gives the empty string.
std::string resolvePath(std::string_view base, std::string_view name);

// The folder reached from `current` by `to`: ".." its parent, "." itself, "/" the root,
// otherwise resolvePath(current, to). Empty when `to` is not usable.
std::string changePath(std::string_view current, std::string_view to);

// Joins a folder and a name with exactly one "/" between them.
std::string joinPath(std::string_view folder, std::string_view name);

// The folder part of a path: what stands before its last "/" ("/" for a name right under the
// root, "." for a name without a folder).
std::string folderOf(std::string_view path);

// Follows symbolic links to the file they finally name, which need not exist yet: `real` is
// `path` when it is no link. 3 for a chain of links that does not end.
ReturnCode resolveLinks(const std::string& path, std::string& real);

// The process's current folder; empty (errno tells why) when it cannot be read.
std::string currentFolder();

// The folder for temporary files: $TMP, else $TMPDIR, else /tmp.
std::string tempFolder();

// Whether `text` holds a byte that the shell acts on even inside double quotes, or that breaks
// a command line: ` $ \ " ' ; & | < > ( ), a line end or another control byte. Blanks are
// allowed (a command quotes them). Names that land in command text unquoted pass this check.
bool unsafeInCommand(std::string_view text);

// Quotes `text` for the shell as one word: '...' with each ' written as '\''.
std::string shellQuote(std::string_view text);

} // namespace platform

// The make language's path helpers: token parts, the folder of a name, and file stamps.
#pragma once

#include "platform/paths.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace anvil {

// Bytes that end a file token: NUL, TAB, LF, CR, space, ')', ',' and ';'.
inline bool isTokenDelimiter(char c) {
    return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ')' || c == ',' ||
           c == ';';
}

// The token at `text`: up to the next delimiter (or the end of the view).
std::string_view tokenAt(std::string_view text);

// Parts of a path: 0 whole, 1 the name after the last "/", 2 the folder before the last "/"
// (without it; "/" for a name right under the root, empty when there is no "/"), 3 the
// extension from the last "." after the last "/" (empty when there is none), 4 the drive
// (always empty on Linux).
std::string_view pathPartOf(std::string_view path, int part);
// The same for the token at `text`.
std::string_view pathPart(const char* text, int part);

// platform::resolvePath(base, name) into `out`, whose memory is reused: the make pass resolves
// every target and dependency.
void resolveInto(std::string& out, std::string_view base, std::string_view name);

// The last-write time in nanoseconds, or nothing when there is no such file. Folders are not
// files here, as a listing of normal files would not show them.
std::optional<std::uint64_t> fileStamp(const char* path);
inline std::optional<std::uint64_t> fileStamp(const std::string& path) {
    return fileStamp(path.c_str());
}
// The same for `name` in the folder open as `folderFd`.
std::optional<std::uint64_t> fileStampAt(int folderFd, const char* name);

// Folder names are checked as the plug-in checks the header names it adds.
using platform::unsafeInCommand;

// Case-blind comparison of ASCII letters (the make file's names are compared this way where
// the project's files are matched against typed names).
bool equalsIgnoringCase(std::string_view a, std::string_view b);

} // namespace anvil

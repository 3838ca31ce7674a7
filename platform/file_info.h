// File information, last-write stamps and directory searches with the wildcard and attribute rules.
#pragma once

#include "return_codes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class File;

// File attribute bits as the suite's callers know them. On Linux: hidden = the name begins with
// "."; system = neither a regular file nor a directory; read-only = the user may not write it;
// directory; archived is never set (archived and normal are the same).
namespace attr {
inline constexpr std::uint32_t Normal = 0x00;
inline constexpr std::uint32_t ReadOnly = 0x01;
inline constexpr std::uint32_t Hidden = 0x02;
inline constexpr std::uint32_t System = 0x04;
inline constexpr std::uint32_t Directory = 0x10;
inline constexpr std::uint32_t Archived = 0x20;
// Search filter bits that an entry must carry (the attribute shifted left by 8).
inline constexpr std::uint32_t MustHaveReadOnly = ReadOnly << 8;
inline constexpr std::uint32_t MustHaveHidden = Hidden << 8;
inline constexpr std::uint32_t MustHaveSystem = System << 8;
inline constexpr std::uint32_t MustHaveDirectory = Directory << 8;
inline constexpr std::uint32_t MustHaveArchived = Archived << 8;
} // namespace attr

struct FileInfo {
    std::string name;            // the last component, without the folder
    std::uint64_t size = 0;      // bytes of data
    std::uint64_t allocated = 0; // bytes the file occupies on disk (st_blocks * 512)
    std::uint32_t attributes = 0;
    std::int64_t lastWrite = 0; // last-write time, nanoseconds since 1970
    std::uint32_t eaSize = 0;   // size of the file's full extended-attribute list (at least 4)
};

// Information on a path (symbolic links are followed; a dangling link is a system file).
// 2 when the file is missing, 3 when its folder is.
ReturnCode queryPathInfo(const std::string& path, FileInfo& out);
// Information on an open file; the name and the read-only test come from the path it was opened by.
ReturnCode queryFileInfo(const File& file, FileInfo& out);

// Sets the last-write time (nanoseconds since 1970); the access time is left alone.
ReturnCode setLastWrite(const std::string& path, std::int64_t nanoseconds);
ReturnCode setLastWrite(const File& file, std::int64_t nanoseconds);

// The last-write time in nanoseconds, or 0 when the file does not exist. Make decisions compare
// it exactly.
std::int64_t fileStamp(const std::string& path);

// `*` matches any run of characters, `?` exactly one; letters match without regard to case.
// A pattern ending in ".*" also matches the name without that part, so "*.*" matches every name
// and "main.*" matches "main".
bool wildcardMatch(std::string_view pattern, std::string_view name);

// A directory search: first() takes "folder/pattern" (a pattern without "/" searches the current
// folder) and an attribute filter, next() steps on. Normal and read-only entries are always
// taken; hidden, system and directory entries only when their bits are in the filter; the
// MustHave bits name attributes an entry must carry. A name without wildcards is looked up
// exactly (Linux names are case-sensitive); with wildcards the folder is read and matched
// without regard to case. "." and ".." are never returned. Entries come sorted by name.
// Returns 0, 18 when no (more) entries match, 3 when the folder is missing.
class DirSearch {
public:
    ReturnCode first(const std::string& pattern, std::uint32_t filter, FileInfo& out,
                     bool withEaSize = false);
    ReturnCode next(FileInfo& out);
    // The folder part of the pattern ("." when it had none), for joining with found names.
    const std::string& folder() const { return folder_; }

private:
    bool accept(const std::string& name, FileInfo& out);

    std::string folder_;
    std::string pattern_;
    std::vector<std::string> names_;
    std::size_t index_ = 0;
    std::uint32_t filter_ = 0;
    bool withEaSize_ = false;
};

// Every match of a search, for callers that want a list (same rules as DirSearch).
ReturnCode findAll(const std::string& pattern, std::uint32_t filter, std::vector<FileInfo>& out);

} // namespace platform

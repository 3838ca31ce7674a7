// The "#include" lines of a source file: the header names it includes in double quotes, and the
// headers reached from a source through the headers it includes, at any depth.
#pragma once

#include "platform/return_codes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <sys/types.h>

namespace anvbuild {

// A line is read as at most this many bytes; the rest of a longer line is skipped.
inline constexpr std::size_t kIncludeLineLength = 4095;

enum class IncludeLine {
    None,    // not an include line, or one without a name in double quotes
    Header,  // names a header
    Refused, // names a header that cannot be handed on as make text
};

// An include line has "#include" with only blanks (0x20) before it, then blanks or tabs and a
// name between double quotes on the same line. A name that would be read as make text where
// the header goes ({ } ^ ; $ "), or that a shell command would act on (the bytes the make
// refuses in folder names: ` $ \ " ' ; & | < > ( ) and control bytes), is refused (`name` is
// set to it all the same, for the report).
IncludeLine includeLine(std::string_view line, std::string& name);

struct IncludeScan {
    std::vector<std::string> headers; // in the order of the file
    std::vector<std::string> refused; // the names refused, in the order of the file
};

// Reads the source file `path` (a regular file; anything else is refused with 5, so a FIFO
// never blocks the make) into a private buffer line by line. 0, or the code it failed with.
platform::ReturnCode scanIncludes(const std::string& path, IncludeScan& out);

// A refused include: the file that holds it and the name it gives.
struct RefusedInclude {
    std::string file;
    std::string name;
};

// The headers reached from one source.
struct ReachedHeaders {
    // Block items: the source's own headers as it names them (found or not), then the headers
    // those include, at any depth, each once. A deeper header is named as the source's headers
    // are when that name, taken against the work path, is the file found; else by its full path.
    std::vector<std::string> names;
    // Names refused as include lines refuse them, and deeper headers whose full path would be
    // refused so; none of them is in `names`.
    std::vector<RefusedInclude> refused;
};

// Finds the headers reached from sources. A header is looked for as the compiler looks for a
// name in double quotes: in the folder of the file that includes it, then against the work path;
// a header found nowhere is not followed (its includes are unknown). Each file is read once and
// its include names kept while its size and times stay the same, so a run over many sources
// reads every header once and costs one lookup per (source, header) pair and include line
// followed; a file reached again through a cycle or a second path is not followed again.
class HeaderIndex {
public:
    // 0, or the code reading the source failed with.
    platform::ReturnCode reach(const std::string& sourcePath, const std::string& workPath,
                               ReachedHeaders& out);
    // Files read since the index was made (tests).
    std::size_t filesRead() const { return filesRead_; }

private:
    struct FileId {
        dev_t device;
        ino_t inode;
        bool operator==(const FileId&) const = default;
    };
    struct FileIdHash {
        std::size_t operator()(const FileId& id) const {
            return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(id.inode) * 31u +
                                              static_cast<std::uint64_t>(id.device));
        }
    };
    struct Known {
        off_t size;
        std::int64_t changed; // the last status change in ns
        std::int64_t written; // the last-write time in ns
        IncludeScan scan;
        platform::ReturnCode code;
    };
    // The scan of the regular file at `path`, read now or kept from before; null when the path
    // names no regular file.
    const Known* scanOf(const std::string& path, FileId& id);
    // Where a header named `name` in a file of `folder` is; empty when nowhere.
    static std::string locate(const std::string& name, const std::string& folder,
                              const std::string& workPath);

    std::unordered_map<FileId, Known, FileIdHash> known_;
    std::size_t filesRead_ = 0;
};

} // namespace anvbuild

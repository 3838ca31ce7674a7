// The archive's control file "ANVIL~.MDA": the project's identity, the disk's number and, on
// disk 1, every file with the disk that holds it. LF line ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace archive {

inline constexpr char kControlName[] = "ANVIL~.MDA";
// The disk number of a file that could not be saved.
inline constexpr std::uint32_t kNotSaved = 0xFFFF;
// The longest first line compared with the project's identity.
inline constexpr std::size_t kIdentityLimit = 260;

struct ControlLine {
    std::uint32_t disk;
    std::string path;
};

struct ControlFile {
    std::string identity;
    std::uint32_t disk = 0;
    // The file list; only lines that are well formed (five digits, a blank, an absolute path
    // without "." or ".." levels or control bytes, a blank) are kept.
    std::vector<ControlLine> files;
};

std::string formatControl(std::string_view identity, std::uint32_t disk,
                          const std::vector<ControlLine>& files);

// Nothing when the first two lines are missing or line 2 does not start with the disk number.
// A NUL anywhere makes the whole file unreadable.
std::optional<ControlFile> parseControl(std::string_view text);

// The highest disk number the list names (files not saved aside); 0 when it names none.
std::uint32_t lastDisk(const ControlFile& control);

// An absolute path whose levels are all real names (no "", "." or ".."), without control bytes.
bool cleanAbsolutePath(std::string_view path);

} // namespace archive

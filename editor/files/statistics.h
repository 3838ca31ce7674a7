// The Statistics dialog's figures, as the texts of its fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

struct Editor;
struct FileSession;

// Committed bytes of the stores this layer does not own.
struct StoreSizes {
    std::uint64_t undo = 0;       // undo store
    std::uint64_t strings = 0;    // attribute work area and script strings
    std::uint64_t script = 0;     // script store
    std::uint64_t dictionary = 0; // spelling dictionary
    std::uint64_t print = 0;      // print store
};

// The dialog's field ids.
namespace statistics_field {
inline constexpr int kPath = 3821;
inline constexpr int kEditLength = 3822;
inline constexpr int kEditCommitted = 3823;
inline constexpr int kEditLines = 3824;
inline constexpr int kErrorLength = 3825;
inline constexpr int kErrorCommitted = 3826;
inline constexpr int kErrorLines = 3827;
inline constexpr int kFileKind = 3828;
inline constexpr int kModified = 3829;
inline constexpr int kTabSize = 3830;
inline constexpr int kAutosave = 3831;
inline constexpr int kEof = 3832;
inline constexpr int kMemoryInUse = 3833;
inline constexpr int kMaxPrivateMemory = 3834;
inline constexpr int kVersion = 3836;
inline constexpr int kUndoStore = 3837;
inline constexpr int kRemoteLink = 3838;
inline constexpr int kScriptStore = 3839;
inline constexpr int kStringStore = 3840;
inline constexpr int kDictionary = 3841;
inline constexpr int kRegionSize = 3842;
} // namespace statistics_field

struct StatisticsField {
    int id = 0;
    std::string text;
};

// Byte counts as the dialog shows them: "0x%.8x".
std::string statisticsBytes(std::uint64_t bytes);

// Every field of the dialog with its text: byte counts in hex, counts in decimal.
std::vector<StatisticsField> statisticsFields(const Editor& ed, const FileSession& session,
                                              const StoreSizes& stores, std::string_view version,
                                              bool remoteLink);

} // namespace quillet

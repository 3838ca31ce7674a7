// The bits of the editor's 32-bit settings word ("Flags") that the engine and its peers read.
#pragma once

#include <cstdint>

namespace quillet::setting {

inline constexpr std::uint32_t kAutosave = 0x0001;
inline constexpr std::uint32_t kAutoIndent = 0x0002;
inline constexpr std::uint32_t kParseStandardError = 0x0004;
inline constexpr std::uint32_t kSaveEofCharacter = 0x0008;
inline constexpr std::uint32_t kParseTemporaryCopy = 0x0010;
inline constexpr std::uint32_t kParsingEnabled = 0x0040;
inline constexpr std::uint32_t kParseProfileLocked = 0x0080;
inline constexpr std::uint32_t kShareLocking = 0x0100;
inline constexpr std::uint32_t kOwnershipClaiming = 0x0200;
inline constexpr std::uint32_t kIndentText = 0x0400; // printing: "~Indent Text"
inline constexpr std::uint32_t kTrueTabs = 0x0800;
inline constexpr std::uint32_t kWrapText = 0x1000;     // printing: "~Wrap text"
// The File Search dialog's options.
inline constexpr std::uint32_t kClearListOnSearch = 0x2000;
inline constexpr std::uint32_t kCaseSensitiveSearch = 0x4000;
inline constexpr std::uint32_t kSearchSubdirectories = 0x8000;
inline constexpr std::uint32_t kIncludeReadOnlyFiles = 0x10000;
inline constexpr std::uint32_t kPageHeaders = 0x20000; // printing: "~Enable Page headers"
inline constexpr std::uint32_t kSpellSettingsLocked = 0x40000;
inline constexpr std::uint32_t kTabSettingsLocked = 0x80000;
inline constexpr std::uint32_t kScriptPathLocked = 0x00100000;

// Without the EOF character (a 0x1A in a C file upsets compilers) and with the parse command's
// standard error captured (where Linux compilers write their messages).
inline constexpr std::uint32_t kDefaults = 0xAA46;

} // namespace quillet::setting

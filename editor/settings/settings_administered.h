// Administered mode: the lock profile "qletlock.ini" fixes the policy bits of every user's
// settings word. The editor only reads it; an administrator makes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillet {

class EditorUi;

inline constexpr const char* kLockProfileName = "qletlock.ini";
// The bits the lock profile decides: EOF character, temporary copy, parsing, parse lock, share
// locking, claiming, and the spell, tab and script path locks.
inline constexpr std::uint32_t kAdministeredBits = 0x1C03D8;
// String-table entry 52, shown when a profile cannot be opened.
inline constexpr const char* kCannotOpenIniText = "FATAL - Cannot open INI file";

// Whether `path` is a regular file this user may read (opening it never blocks, so a FIFO or a
// device under a profile's name is refused instead of hanging the start).
bool readableFile(const std::string& path);

// Whether QLTE_INIPATH is set (to the attribute template's full path).
bool administeredMode();
// "qletlock.ini" beside the template QLTE_INIPATH names; empty outside administered mode.
std::string lockProfilePath();

// The lock profile's "Flags" word as stored (exactly 4 bytes), nothing when it has none. False
// when the file cannot be opened for reading; it is never created.
bool readLockWord(const std::string& path, std::optional<std::uint32_t>& word);

// (lock word AND 0x1C03D8) OR (current AND NOT 0x1C03D8); `current` itself without a lock word.
std::uint32_t administeredWord(std::optional<std::uint32_t> lockWord, std::uint32_t current);

// The settings word with the administered bits taken from the lock profile at `path`: (lock
// word AND 0x1C03D8) OR (current AND NOT 0x1C03D8); a lock profile without a usable "Flags"
// leaves `current` as it is. A lock profile that cannot be opened shows entry 52 (caption: its
// path), asks the window to close and keeps `current`; `opened` tells which.
std::uint32_t readAdministeredFlags(EditorUi& ui, const std::string& path, std::uint32_t current,
                                    bool& opened);

} // namespace quillet

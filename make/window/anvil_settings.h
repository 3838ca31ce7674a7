// anvil's settings in the user profile: window size, split level and the backup options.
#pragma once

#include "make/front/archive_job.h"
#include "platform/profile.h"

#include <cstdint>
#include <optional>
#include <string>

namespace anvil {

inline constexpr char kProfileApplication[] = "Program Maintenance ANVIL";

struct WindowSize {
    std::int32_t width;
    std::int32_t height;
};

// Backup and restore options (the "Verify Flags" byte).
namespace verify {
inline constexpr std::uint8_t BackupTest = 0x01;
inline constexpr std::uint8_t BackupVerify = 0x02;
inline constexpr std::uint8_t BackupAll = 0x04;
inline constexpr std::uint8_t BackupCopyAll = 0x08;
inline constexpr std::uint8_t RestoreTest = 0x10;
inline constexpr std::uint8_t RestoreVerify = 0x20;
inline constexpr std::uint8_t RestoreSelection = 0xC0;
} // namespace verify

struct AnvilSettings {
    std::optional<WindowSize> screenSize; // used only when exactly 8 bytes are stored
    int splitLevel = 0;                   // "Kick", 0-5
    std::uint8_t verifyFlags = verify::BackupTest | verify::RestoreTest;
    std::string backupPath = defaultBackupPath(); // a folder in the home folder
};

AnvilSettings readSettings(platform::Profile& profile);
// "Save Screensize": "Screen Size" (width and height, 32 bits each) and "Kick".
platform::ReturnCode saveScreenSize(platform::Profile& profile, WindowSize size, int splitLevel);
// "Save Backup options": "Verify Flags" and "Backup Path".
platform::ReturnCode saveBackupOptions(platform::Profile& profile, std::uint8_t verifyFlags,
                                       const std::string& backupPath);

} // namespace anvil

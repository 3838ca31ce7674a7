// Backup and restore for anvil's two fronts: the project's files from a getfiles pass, and the
// archive's texts and boxes through the engine's window.
#pragma once

#include "make/archive/archive.h"
#include "make/make_engine.h"

#include <atomic>
#include <optional>
#include <string>

namespace anvil {

// The line that starts a backup in the Status window.
std::string backupStartLine(bool test, FilesMode mode);

// The backup destination when none was chosen: a folder in the user's home.
std::string defaultBackupPath();

// Runs a getfiles pass in `mode` with `backupPath` as the destination and returns the project
// it found, its files in list order; nothing when the pass stopped or the engine is busy. The
// entries the pass collected are discarded again.
std::optional<archive::Project> collectProject(MakeEngine& engine, FilesMode mode,
                                               const std::string& backupPath);

// The archive's texts go to the engine's window; a request for the next disk is a warning box
// that closes by itself once another medium is at the archive path (or the work is stopped)
// when the window can show it so, after which the work waits up to `diskWait` seconds for that
// medium (0: the box alone is the answer, as in the window; batch mode answers the box at once
// and waits).
class EngineArchiveWindow : public archive::ArchiveWindow {
public:
    EngineArchiveWindow(EngineWindow& window, int diskWait, const std::atomic<bool>& stop)
        : window_(window), diskWait_(diskWait), stop_(stop) {}

    void status(std::string_view text) override { window_.status(text); }
    void results(std::string_view text) override { window_.results(text); }
    void clearResults() override { window_.clearResults(); }
    void warning(std::string_view text, std::string_view caption) override;
    void askForDisk(std::string_view text, std::string_view caption, archive::Disk& disk,
                    const std::string& path, const std::string& mediumBefore) override;
    void alarm(archive::Alarm kind) override;

private:
    EngineWindow& window_;
    int diskWait_;
    const std::atomic<bool>& stop_;
};

// The environment's settings for backup and restore: ANVIL_DISK_SIZE, the bytes one disk may hold
// (an archive split into folders of that size; unset or empty: 0, the media's own size), and
// ANVIL_DISK_WAIT, the seconds batch mode waits for each disk (unset or empty: 60).
struct DiskSettings {
    std::uint64_t size = 0;
    int wait = 60;
};

// A value that was refused: the variable and what it must be.
struct SettingError {
    std::string variable;
    std::string value;
    std::string rule;
};

// Reads the settings (`withWait`: ANVIL_DISK_WAIT too; the window does not wait, so it does not
// read it); a malformed value ("50000x", "abc", "-5", "0", "1e9") is refused, never ignored.
std::optional<SettingError> readDiskSettings(DiskSettings& out, bool withWait);
// Reads the settings; a refused one ends in a STOP line naming the variable
// ("STOP - ANVIL_DISK_SIZE=50000x-> must be a whole number of bytes above 0") with the error
// alarm, and the result is false.
bool diskSettingsUsable(EngineWindow& window, DiskSettings& out, bool withWait);
// The disk size the settings give, 0 when ANVIL_DISK_SIZE is unset or refused.
std::uint64_t archiveDiskSize();

} // namespace anvil

// The project's files for the archive, and the archive's window on the engine's.
#include "make/front/archive_job.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace anvil {

std::string backupStartLine(bool test, FilesMode mode) {
    return std::string("START ***** -> BACKUP ** ") + (test ? "Test" : "Copy") + " -> " +
           (mode == FilesMode::All ? "All" : "Source") + " **\n";
}

std::string defaultBackupPath() {
    const char* home = std::getenv("HOME");
    std::string folder = home && *home == '/' ? home : "/tmp";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return (folder == "/" ? "" : folder) + "/anvil-backup";
}

std::optional<archive::Project> collectProject(MakeEngine& engine, FilesMode mode,
                                               const std::string& backupPath) {
    engine.setBackupPath(backupPath);
    if (!engine.getfiles(mode)) return std::nullopt;
    std::optional<archive::Project> project;
    if (!engine.aborted()) {
        project.emplace();
        std::string path = engine.archivePath();
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        project->archivePath = path;
        project->root = engine.projectRoot();
        project->rootDefined = engine.projectRootDefined();
        project->name = engine.projectName();
        project->restoreRoot = project->rootDefined ? project->root : engine.defaultPath();
        WorkArea& work = engine.workArea();
        project->entryCount = work.count();
        for (std::uint32_t i : work.files())
            project->files.push_back(
                {std::string(work.at(i).valueText()), static_cast<std::int64_t>(work.at(i).stamp)});
    }
    engine.discardFiles();
    return project;
}

void EngineArchiveWindow::warning(std::string_view text, std::string_view caption) {
    window_.messageBox(text, caption, mb::Ok | mb::Warning);
}

void EngineArchiveWindow::askForDisk(std::string_view text, std::string_view caption,
                                     archive::Disk& disk, const std::string& path,
                                     const std::string& mediumBefore) {
    // Media taken out of a mount point leave its bare folder for a while: the next one is
    // awaited there, never written to in its place.
    bool wasMounted = disk.mounted(path);
    auto arrived = [&disk, path, mediumBefore, wasMounted] {
        return disk.medium(path) != mediumBefore && (!wasMounted || disk.mounted(path));
    };
    // A window that shows the box closes it by itself when the medium arrives or the work is
    // stopped. It asks on its own thread while this one waits for the box, so the disk layer
    // is never used from two threads at once.
    const std::atomic<bool>& stop = stop_;
    window_.messageBoxUntil(text, caption, mb::Ok | mb::Warning,
                            [&stop, arrived] { return stop.load() || arrived(); });
    using Clock = std::chrono::steady_clock;
    auto until = Clock::now() + std::chrono::seconds(diskWait_);
    while (Clock::now() < until && !stop_.load() && !arrived())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void EngineArchiveWindow::alarm(archive::Alarm kind) {
    window_.alarm(kind == archive::Alarm::Error ? Alarm::Error : Alarm::Note);
}

namespace {

constexpr unsigned long long kLongestWait = 86400;

// A whole decimal number of at most 19 digits (no sign, blank or exponent), or nothing.
std::optional<unsigned long long> wholeNumber(std::string_view text) {
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != text.npos)
        return std::nullopt;
    unsigned long long number = 0;
    for (char c : text)
        number = number * 10 + static_cast<unsigned long long>(c - '0');
    return number;
}

} // namespace

std::optional<SettingError> readDiskSettings(DiskSettings& out, bool withWait) {
    out = DiskSettings{};
    if (const char* size = std::getenv("ANVIL_DISK_SIZE"); size && *size) {
        std::optional<unsigned long long> bytes = wholeNumber(size);
        if (!bytes || *bytes == 0)
            return SettingError{"ANVIL_DISK_SIZE", size, "must be a whole number of bytes above 0"};
        out.size = *bytes;
    }
    if (const char* wait = std::getenv("ANVIL_DISK_WAIT"); withWait && wait && *wait) {
        std::optional<unsigned long long> seconds = wholeNumber(wait);
        if (!seconds || *seconds > kLongestWait)
            return SettingError{"ANVIL_DISK_WAIT", wait,
                                "must be a whole number of seconds from 0 to 86400"};
        out.wait = static_cast<int>(*seconds);
    }
    return std::nullopt;
}

bool diskSettingsUsable(EngineWindow& window, DiskSettings& out, bool withWait) {
    std::optional<SettingError> error = readDiskSettings(out, withWait);
    if (!error) return true;
    window.status(archive::Archive::shown("STOP - " + error->variable + "=" + error->value + "-> " +
                                          error->rule + "\n"));
    window.alarm(Alarm::Error);
    return false;
}

std::uint64_t archiveDiskSize() {
    DiskSettings settings;
    return readDiskSettings(settings, false) ? 0 : settings.size;
}

} // namespace anvil

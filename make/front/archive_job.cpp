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

// A whole decimal number from the environment, or `otherwise`.
unsigned long long environmentNumber(const char* name, unsigned long long otherwise) {
    const char* value = std::getenv(name);
    if (!value || *value < '0' || *value > '9') return otherwise;
    char* end = nullptr;
    unsigned long long number = std::strtoull(value, &end, 10);
    return *end ? otherwise : number;
}

} // namespace

int batchDiskWait() {
    return static_cast<int>(std::min(environmentNumber("ANVIL_DISK_WAIT", 60), 86400ull));
}

std::uint64_t archiveDiskSize() {
    return environmentNumber("ANVIL_DISK_SIZE", 0);
}

} // namespace anvil

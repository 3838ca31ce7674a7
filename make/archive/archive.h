// Backup of a project's files to an archive that may span several disks, and their restore.
// The disk layer and the window are interfaces, so the placement logic runs on fakes in tests.
#pragma once

#include "archive_disk.h"
#include "control_file.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace archive {

enum class Alarm { Note, Error };

// Where the archive's texts go. The calls come from the thread that runs the work.
class ArchiveWindow {
public:
    virtual ~ArchiveWindow() = default;
    virtual void status(std::string_view text) = 0;
    virtual void results(std::string_view text) = 0;
    virtual void clearResults() = 0;
    // A warning box that the work waits for.
    virtual void warning(std::string_view text, std::string_view caption) = 0;
    // Asks for another medium at the archive path; returns when the user answered or the
    // medium changed from `mediumBefore` (read with `disk.medium(path)`).
    virtual void askForDisk(std::string_view text, std::string_view caption, Disk& disk,
                            const std::string& path, const std::string& mediumBefore) = 0;
    virtual void alarm(Alarm kind) = 0;
};

// One project file: its full path and its last-write time when the project was listed.
struct ProjectFile {
    std::string path;
    std::int64_t stamp = 0;
    // The disk word: the disk the backup placed it on (0 not yet, kNotSaved too large) ...
    std::uint32_t disk = 0;
    // ... and for a restore: chosen, and restored.
    bool selected = false;
    bool restored = false;
};

struct Project {
    std::string archivePath; // absolute, no trailing '/'
    std::string root;        // the project root, when defined
    bool rootDefined = false;
    std::optional<std::string> name;
    // A restore writes only below this folder: the root, or the make file's folder.
    std::string restoreRoot;
    std::size_t entryCount = 0; // the make text's entries: the control file's reserve
    std::vector<ProjectFile> files;
};

struct BackupOptions {
    bool test = true;
    bool verify = false;
    bool copyAll = false;
};

struct RestoreOptions {
    bool test = true;
    bool verify = false;
};

class Archive {
public:
    Archive(Disk& disk, ArchiveWindow& window) : disk_(disk), window_(window) {}

    // Each returns false when it ended with the abort flag set (a STOP, a disk it could not
    // get, or an interruption).
    bool backup(Project& project, const BackupOptions& options);
    // Restores the selected files (`selectedOnly`) or every file.
    bool restore(Project& project, const RestoreOptions& options, bool selectedOnly);
    // How many files the last backup could not archive (too large for any disk, or changing
    // while copied), or the last restore did not restore (on no disk, no regular file, outside
    // the project); 0 after a work that stopped.
    std::size_t notDone() const { return notDone_; }

    // Esc: the work stops before the next file.
    void interrupt() { abort_ = true; }
    bool aborted() const { return abort_.load(); }

    // Where a file is archived: below the archive path at its place below the root, or in
    // the archive path itself. Empty when the path is not a clean absolute path.
    static std::string archivedCopy(const Project& project, std::string_view file);
    // `path` is `folder` or lies below it (compared at a separator).
    static bool inside(std::string_view path, std::string_view folder);
    // The identity written to line 1 of every control file.
    static std::string identity(const Project& project);
    // A text as a line shows it: every control byte but a closing line end written as an escape
    // (\n, \r, \t, \xHH), so that no name splits a line or forges another.
    static std::string shown(std::string_view text);

private:
    enum class Placed { NextDisk, Done, CannotSave };
    enum class Copied { Yes, KeptChanging, Failed };
    enum class Restored { Yes, Deferred, Refused };

    void start(Project& project, bool test, bool verify);
    void status(std::string_view text) { window_.status(shown(text)); }
    void results(std::string_view text) { window_.results(shown(text)); }
    void stop(std::string_view context, std::string_view message);
    bool refused(ReturnCode code, const std::string& path);
    bool checkDrive();
    std::optional<ControlFile> readControl(const std::string& path, const char* openError);
    std::uint32_t queryArchive(bool& sameProject);
    bool acceptDisk(std::uint32_t n, bool strict);
    bool requestDisk(std::uint32_t n, bool strict);
    std::uint64_t freeSpace();
    void loadControl();
    void saveControl(std::uint32_t n, bool withList);
    ReturnCode ensureFolder(const std::string& file);
    bool checkBackupPlan();
    Placed copyToArchive(ProjectFile& file);
    std::uint64_t deleteFromDisk(const ProjectFile& file);
    bool needsCopy(const ProjectFile& file, const DiskFile& copy) const;
    Copied copyFile(const std::string& from, const std::string& to, bool freeFirst);
    Restored restoreFile(const ProjectFile& file);
    void tellNotDone(const char* what);

    Disk& disk_;
    ArchiveWindow& window_;
    std::atomic<bool> abort_{false};
    Project* project_ = nullptr;
    bool test_ = true;
    bool verify_ = false;
    bool copyAll_ = false;
    std::uint64_t available_ = 0;
    std::uint64_t cluster_ = 1;
    std::uint64_t diskSize_ = 0;
    // The highest disk number that disk 1's list names (restore); 0 when unknown.
    std::uint32_t lastDisk_ = 0;
    // The media taken in this work, each with the disk number it was taken as.
    std::map<std::string, std::uint32_t> media_;
    std::size_t notDone_ = 0;
};

} // namespace archive

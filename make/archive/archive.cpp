// Backup and restore: placement disk by disk, the control files, and the copies.
#include "archive.h"

#include <cstdarg>
#include <cstdio>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <strings.h>

namespace archive {

namespace {

constexpr std::size_t kControlLimit = 64u << 20;
constexpr std::int64_t kStampUnit = 2000000000; // copies count as current within 2 seconds
constexpr int kCopyAttempts = 3;

std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, pattern, again);
    va_end(again);
    return text;
}

using ull = unsigned long long;

// ASCII letters match without regard to case (the program runs in the C locale).
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string folderPart(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return {};
    return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

} // namespace

bool Archive::inside(std::string_view path, std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    if (folder == "/") return !path.empty() && path[0] == '/';
    if (folder.empty() || path.substr(0, folder.size()) != folder) return false;
    return path.size() == folder.size() || path[folder.size()] == '/';
}

std::string Archive::archivedCopy(const Project& project, std::string_view file) {
    if (!cleanAbsolutePath(file) || project.archivePath.empty()) return {};
    std::string folder = project.archivePath;
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::string_view root = project.root;
    while (root.size() > 1 && root.back() == '/')
        root.remove_suffix(1);
    std::size_t slash = file.find_last_of('/');
    if (project.rootDefined && inside(file, root) && file.size() > root.size()) {
        std::size_t below = root == "/" ? 0 : root.size();
        if (slash > below) folder += std::string(file.substr(below, slash - below));
    }
    if (folder == "/") folder.clear();
    return folder + "/" + std::string(file.substr(slash + 1));
}

std::string Archive::identity(const Project& project) {
    if (project.name) return *project.name;
    return project.rootDefined ? project.root : std::string();
}

void Archive::stop(std::string_view context, std::string_view message) {
    if (!abort_.exchange(true)) {
        window_.status(format("STOP - %.*s-> %.*s\n", static_cast<int>(context.size()),
                              context.data(), static_cast<int>(message.size()), message.data()));
        window_.alarm(Alarm::Error);
    }
}

bool Archive::checkDrive() {
    const std::string& path = project_->archivePath;
    for (int failures = 1; !abort_.load(); ++failures) {
        if (disk_.attached(path)) return true;
        if (failures == 3) {
            stop(path, "Cannot access drive");
            return false;
        }
        window_.warning("Please insert a disk", path);
    }
    return false;
}

std::uint64_t Archive::freeSpace() {
    platform::FsAllocation data;
    if (disk_.allocation(project_->archivePath, data) != platform::rc::NoError) return 0;
    cluster_ = data.bytesPerSector * data.sectorsPerUnit;
    if (cluster_ == 0) cluster_ = 1;
    diskSize_ = data.totalUnits * cluster_;
    std::uint64_t free = data.availableUnits * cluster_;
    std::uint64_t reserve = 266 * static_cast<std::uint64_t>(project_->entryCount) + 32;
    return free > reserve ? free - reserve : 0;
}

std::optional<ControlFile> Archive::readControl(const std::string& path) {
    std::string text;
    if (disk_.readText(path, text, kControlLimit) != platform::rc::NoError) return std::nullopt;
    return parseControl(text);
}

std::uint32_t Archive::queryArchive(bool& sameProject) {
    std::string path = project_->archivePath + "/" + kControlName;
    sameProject = true;
    if (!disk_.query(path).exists) {
        window_.results("Archive -> no archive control file on this disk\n");
        return 0;
    }
    std::optional<ControlFile> control = readControl(path);
    if (!control) {
        stop(path, "Archive open for query error");
        return 0;
    }
    const Project& p = *project_;
    bool match = (p.name && control->identity == *p.name) ||
                 equalIgnoringCase(control->identity, p.rootDefined ? p.root : std::string());
    if (!match) {
        window_.status(format("Archive -> %s - %s\n", control->identity.c_str(),
                              "is not for this project"));
        sameProject = false;
        return 0;
    }
    window_.results(format("Archive -> %s", control->identity.c_str()));
    window_.results(format(" disk %u\n", control->disk));
    if (control->disk == 1) lastDisk_ = lastDisk(*control);
    return control->disk;
}

bool Archive::requestDisk(std::uint32_t n, bool strict) {
    window_.status(format("Request disk ->%u\n", n));
    if (!checkDrive()) return false;
    auto accepted = [&] {
        bool same = false;
        std::uint32_t d = queryArchive(same);
        return !abort_.load() && same && (d == n || (!strict && d == 0));
    };
    if (accepted()) return true;
    for (int refusals = 0; refusals < 3 && !abort_.load(); ++refusals) {
        std::string before = disk_.medium(project_->archivePath);
        window_.askForDisk(format("Please insert disk %u of your archive", n), "Load a disk", disk_,
                           project_->archivePath, before);
        if (abort_.load() || !checkDrive()) return false;
        if (accepted()) return true;
    }
    return false;
}

void Archive::loadControl() {
    std::string path = project_->archivePath + "/" + kControlName;
    if (disk_.query(path).exists) {
        std::optional<ControlFile> control = readControl(path);
        if (!control) {
            stop(path, "Archive open for read error");
            return;
        }
        window_.status(format("Loading archive control file. Disk %u\n", control->disk));
    }
    for (ProjectFile& file : project_->files)
        file.disk = 0;
}

void Archive::saveControl(std::uint32_t n, bool withList) {
    std::string path = project_->archivePath + "/" + kControlName;
    if (!disk_.isFolder(project_->archivePath) &&
        disk_.makeFolder(project_->archivePath) != platform::rc::NoError) {
        stop(path, "Archive path creation error");
        return;
    }
    std::vector<ControlLine> lines;
    if (withList && !abort_.load())
        for (const ProjectFile& file : project_->files)
            lines.push_back({file.disk, file.path});
    window_.status(format("Saving archive control file. Disk %u\n", n));
    if (disk_.writeText(path, formatControl(identity(*project_), n, lines)) !=
        platform::rc::NoError)
        stop(path, "Archive open for write error");
}

// Creates the folder of `file` with every missing level above it.
bool Archive::ensureFolder(const std::string& file) {
    std::string folder = folderPart(file);
    if (folder.empty() || disk_.isFolder(folder)) return true;
    if (!ensureFolder(folder)) return false;
    return disk_.makeFolder(folder) == platform::rc::NoError || disk_.isFolder(folder);
}

bool Archive::needsCopy(const ProjectFile& file, const DiskFile& copy) const {
    if (!copy.exists || copyAll_) return true;
    return copy.stamp / kStampUnit < file.stamp / kStampUnit;
}

// A copy of a file that changes meanwhile is made again; one that keeps changing is not kept.
bool Archive::copyFile(const std::string& from, const std::string& to, bool freeFirst) {
    const char* how = verify_ ? "and verify" : "no verify";
    window_.results(format("copy %s to %s %s\n", from.c_str(), to.c_str(), how));
    for (int attempt = 0; attempt < kCopyAttempts; ++attempt) {
        DiskFile before = disk_.query(from);
        ReturnCode code = disk_.copy(from, to, verify_, freeFirst && attempt == 0);
        if (code != platform::rc::NoError) {
            if (!abort_.exchange(true)) {
                window_.status(format("STOP - %s-> %s %d\n", to.c_str(), "File Copy Error",
                                      static_cast<int>(code)));
                window_.alarm(Alarm::Error);
            }
            return false;
        }
        if (before.sameState(disk_.query(from))) return true;
        window_.status(format("Warning %s-> %s\n", from.c_str(), "changed while copied"));
    }
    if (freeFirst) disk_.remove(to);
    stop(from, "File keeps changing while it is copied");
    return false;
}

// The plan must be sound before anything is written: every file has its own archive name,
// none of them is a project file or the control file, and the archive lies outside the project.
bool Archive::checkBackupPlan() {
    const Project& p = *project_;
    if (p.archivePath.empty() || p.archivePath[0] != '/') {
        stop(p.archivePath, "Archive path must be a full path");
        return false;
    }
    if (p.rootDefined && inside(p.archivePath, p.root)) {
        stop(p.archivePath, "Archive path lies inside the project");
        return false;
    }
    std::unordered_set<std::string> sources;
    for (const ProjectFile& file : p.files)
        sources.insert(file.path);
    std::unordered_map<std::string, std::string> owners;
    owners.emplace(p.archivePath + "/" + kControlName, "the archive control file");
    for (const ProjectFile& file : p.files) {
        std::string copy = archivedCopy(p, file.path);
        if (copy.empty()) {
            stop(file.path, "File Name Error");
            return false;
        }
        if (sources.count(copy)) {
            stop(copy, "Archive copy would replace a project file");
            return false;
        }
        auto [at, added] = owners.emplace(copy, file.path);
        if (!added) {
            stop(file.path, "Archive name already taken by " + at->second);
            return false;
        }
    }
    return true;
}

Archive::Placed Archive::copyToArchive(ProjectFile& file) {
    const std::string& source = file.path;
    DiskFile src = disk_.query(source);
    if (!src.exists) {
        stop(source, "File does not exist");
        return Placed::NextDisk;
    }
    if (!src.regular) {
        stop(source, "Not a regular file");
        return Placed::NextDisk;
    }
    std::string copy = archivedCopy(*project_, source);
    if (copy.empty()) {
        stop(source, "File Name Error");
        return Placed::NextDisk;
    }
    DiskFile old = disk_.query(copy);
    // An archive reached through a link into the project: its "copy" is the file itself, and
    // neither replacing nor freeing it may touch it.
    if (old.sameFile(src)) {
        stop(copy, "Source and copy are the same file");
        return Placed::NextDisk;
    }
    std::uint64_t oldSize = old.exists ? old.allocated + old.eaSize : 0;
    std::uint64_t bytes = src.size, ea = src.eaSize;
    std::uint64_t freeNow = freeSpace();
    std::uint64_t needed = (bytes + cluster_ - 1) / cluster_ * cluster_ + ea;
    const char* how = verify_ ? "and verify" : "no verify";
    auto fileLine = [&] {
        window_.status(format("File -> %s  ->bytes=%llu ea=%llu. %s->needed=%llu, available=%llu.\n",
                              source.c_str(), ull(bytes), ull(ea),
                              project_->archivePath.c_str(), ull(needed),
                              ull(available_ + oldSize)));
    };
    if (test_) {
        if (!needsCopy(file, old)) return Placed::Done;
        if (ea + bytes > diskSize_) {
            window_.status(format("ERROR - %s-> %s:- file=%llu, disk=%llu\n", source.c_str(),
                                  "File too large for disk", ull(ea + bytes), ull(diskSize_)));
            window_.alarm(Alarm::Error);
            abort_ = true;
            return Placed::CannotSave;
        }
        if (needed < oldSize) window_.status(format("File size?! -> old size=%llu ->", ull(oldSize)));
        if (needed > available_ + oldSize) {
            window_.status(format("Move file -> %s to next disk\n", copy.c_str()));
            available_ += oldSize;
            return Placed::NextDisk;
        }
        fileLine();
        window_.results(format("Copy test -> %s to %s %s\n", source.c_str(), copy.c_str(), how));
    } else {
        if (ea + bytes > diskSize_) {
            window_.status(format("ERROR - %s-> %s\n", source.c_str(), "File too large for disk"));
            window_.warning(source, "This file cannot be saved");
            return Placed::CannotSave;
        }
        available_ = freeNow;
        if (needed > available_ + oldSize) {
            if (old.exists) disk_.remove(copy);
            window_.status(format("Move file -> %s to next disk\n", copy.c_str()));
            return Placed::NextDisk;
        }
        if (!needsCopy(file, old)) return Placed::Done;
        fileLine();
        if (!ensureFolder(copy)) {
            stop(copy, "Unable to set path");
            return Placed::NextDisk;
        }
        if (!copyFile(source, copy, true)) return Placed::NextDisk;
    }
    available_ = available_ + oldSize > needed ? available_ + oldSize - needed : 0;
    return Placed::Done;
}

std::uint64_t Archive::deleteFromDisk(const ProjectFile& file) {
    std::string copy = archivedCopy(*project_, file.path);
    if (copy.empty()) {
        stop(file.path, "File Name Error");
        return 0;
    }
    DiskFile old = disk_.query(copy);
    if (!old.exists) return 0;
    if (old.sameFile(disk_.query(file.path))) {
        stop(copy, "Source and copy are the same file");
        return 0;
    }
    if (test_) {
        window_.status(format("File -> %s marked for deletion\n", copy.c_str()));
    } else {
        window_.status(format("Delete file -> %s from this disk\n", copy.c_str()));
        disk_.remove(copy);
    }
    return old.allocated + old.eaSize;
}

bool Archive::backup(Project& project, const BackupOptions& options) {
    abort_ = false;
    project_ = &project;
    test_ = options.test;
    verify_ = options.verify;
    copyAll_ = options.copyAll;
    lastDisk_ = 0;
    window_.clearResults();
    if (checkBackupPlan() && checkDrive()) available_ = freeSpace();
    if (!abort_.load() && !requestDisk(1, false)) stop(project.archivePath, "Cannot get disk 1");
    if (abort_.load()) return false;
    std::uint32_t i = 1;
    loadControl();
    while (!abort_.load()) {
        bool nextDisk = false;
        bool placed = false;
        for (ProjectFile& file : project.files) {
            if (abort_.load()) break;
            std::uint32_t& h = file.disk;
            if (h == i || h == 0) {
                switch (copyToArchive(file)) {
                case Placed::Done: h = i; placed = true; break;
                case Placed::CannotSave: h = kNotSaved; break;
                case Placed::NextDisk: h = 0; nextDisk = true; break;
                }
            } else if (h == kNotSaved) {
            } else if (h < i) {
                available_ += deleteFromDisk(file);
            } else {
                nextDisk = true;
            }
        }
        // The list is written last, on disk 1, when every file has its place.
        if (!abort_.load() && !test_) saveControl(i, false);
        if (abort_.load() || !nextDisk) break;
        // Files that did not fit on a disk that took none will fit on no disk.
        if (!placed) {
            for (ProjectFile& file : project.files)
                if (file.disk == 0) {
                    window_.status(format("ERROR - %s-> %s\n", file.path.c_str(),
                                          "File too large for disk"));
                    file.disk = kNotSaved;
                }
            break;
        }
        ++i;
        if (!requestDisk(i, false)) {
            stop(project.archivePath, format("Cannot get disk %u", i));
            break;
        }
        available_ = freeSpace();
    }
    if (!test_ && !abort_.load()) {
        if (requestDisk(1, true))
            saveControl(1, true);
        else
            stop(project.archivePath, "Cannot get disk 1");
    }
    if (!abort_.load()) {
        if (test_) {
            window_.status(format("End -> Backup test finished:- %s will have about %llu bytes free\n",
                                  project.archivePath.c_str(), ull(available_)));
        } else {
            available_ = freeSpace();
            window_.status(format("End -> Backup finished:- %s has %llu bytes free\n",
                                  project.archivePath.c_str(), ull(available_)));
        }
        window_.alarm(Alarm::Note);
    }
    return !abort_.load();
}

// 1 restored (or would be), 0 not on this disk or failed, 2 never restored here.
int Archive::restoreFile(const ProjectFile& file) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::string copy = archivedCopy(*project_, file.path);
    if (copy.empty()) {
        stop(copy, "File Name Error");
        return 0;
    }
    if (!inside(file.path, project_->restoreRoot) || file.path.size() <= project_->restoreRoot.size()) {
        window_.status(format("Warning %s-> %s\n", file.path.c_str(),
                              "outside the project root, not restored"));
        return 2;
    }
    const char* how = verify_ ? "and verify" : "no verify";
    // Only a regular file is read: a link could lead anywhere, a FIFO would never end.
    DiskFile archived = disk_.query(copy);
    if (test_)
        window_.results(format("Copy test -> %s to %s %s\n", copy.c_str(), file.path.c_str(), how));
    if (!archived.regular) {
        window_.status(format("Warning %s-> %s\n", copy.c_str(), "file deferred to next volume"));
        return 0;
    }
    if (test_) return 1;
    if (!ensureFolder(file.path)) {
        stop(file.path, "Unable to set path");
        return 0;
    }
    if (archived.sameFile(disk_.query(file.path))) {
        stop(file.path, "Source and copy are the same file");
        return 0;
    }
    return copyFile(copy, file.path, false) ? 1 : 0;
}

bool Archive::restore(Project& project, const RestoreOptions& options, bool selectedOnly) {
    abort_ = false;
    project_ = &project;
    test_ = options.test;
    verify_ = options.verify;
    copyAll_ = false;
    lastDisk_ = 0;
    window_.clearResults();
    for (ProjectFile& file : project.files)
        file.restored = false;
    if (project.archivePath.empty() || project.archivePath[0] != '/')
        stop(project.archivePath, "Archive path must be a full path");
    else if (!requestDisk(1, false))
        stop(project.archivePath, "Cannot get disk 1");
    std::uint32_t disk = 1;
    while (!abort_.load()) {
        bool nextDisk = false;
        for (ProjectFile& file : project.files) {
            if (abort_.load()) break;
            if ((selectedOnly && !file.selected) || file.restored) continue;
            int r = restoreFile(file);
            if (r == 0) nextDisk = true;
            else file.restored = true;
        }
        if (abort_.load() || !nextDisk) break;
        // Disk 1 says how many disks there are: none beyond them is asked for.
        if (lastDisk_ != 0 && disk >= lastDisk_) {
            for (const ProjectFile& file : project.files)
                if ((!selectedOnly || file.selected) && !file.restored)
                    window_.status(format("Warning %s-> %s\n", file.path.c_str(),
                                          "not found on any disk of the archive"));
            break;
        }
        ++disk;
        if (!requestDisk(disk, false)) stop(project.archivePath, format("Cannot get disk %u", disk));
    }
    window_.status("End -> Restore finished\n");
    if (!abort_.load()) window_.alarm(Alarm::Note);
    return !abort_.load();
}

} // namespace archive

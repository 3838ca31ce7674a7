// Backup and restore: placement disk by disk, the control files, and the copies.
#include "archive.h"

#include "platform/print_text.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <strings.h>

namespace archive {

using platform::printText;
namespace rc = platform::rc;

namespace {

// The most bytes readControl lets readText take from a control file; readControl reports a
// BadLength result from that read as a damaged control file, not as an open error.
constexpr std::size_t kControlLimit = 64u << 20;
constexpr std::int64_t kStampUnit = 2000000000; // copies count as current within 2 seconds
// How many times copyFile copies a source that changed during the copy before it gives up and
// reports the file as kept changing.
constexpr int kCopyAttempts = 3;

// Texts given at more than one place.
constexpr char kFileNameError[] = "File Name Error";
constexpr char kSameFile[] = "Source and copy are the same file";
constexpr char kTooLarge[] = "File too large for disk";
constexpr char kInsideProjectText[] = "Archive path lies inside the project";
constexpr char kReplacesProjectText[] = "Archive copy would replace a project file";
constexpr char kUnableToSetPath[] = "Unable to set path";
constexpr char kDamagedControl[] = "Archive control file is damaged";
// Both line forms take the path first and the reason second, so each caller passes its path and
// reason in that order.
constexpr char kErrorLine[] = "ERROR - %s-> %s\n";
constexpr char kWarningLine[] = "Warning %s-> %s\n";
constexpr char kMoveLine[] = "Move file -> %s to next disk\n";
constexpr char kCopyTestLine[] = "Copy test -> %s to %s %s\n";
constexpr char kFileLine[] = "File -> %s  ->bytes=%llu ea=%llu. %s->needed=%llu, available=%llu.\n";

using ull = unsigned long long;

// The suffix that copy lines and copy-test lines use to say whether each copy is read back.
const char* how(bool verify) {
    return verify ? "and verify" : "no verify";
}

// ASCII letters match without regard to case (the program runs in the C locale).
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    // The lengths are compared first, so a prefix never matches: "abc" and "ABCD" differ even
    // though their first three bytes match.
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// "/a/b" gives "/a", "/a" gives "/" (a slash at position 0 keeps the root), and "a" gives "",
// which is where ensureFolder's recursion ends.
std::string folderPart(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return {};
    return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

// Gives the disk layer the archive path, the root (empty when none is defined) and every project
// file's path, which the disk layer uses for its refusals to write into the project.
Bounds boundsOf(const Project& project) {
    Bounds bounds{project.archivePath, project.rootDefined ? project.root : std::string(), {}};
    for (const ProjectFile& file : project.files)
        bounds.projectFiles.push_back(file.path);
    return bounds;
}

} // namespace

// Trailing slashes are stripped from the folder only; a path equal to the folder counts as inside,
// and "/ab" is not inside "/a" because the next byte must be a slash.
bool Archive::inside(std::string_view path, std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    // The root folder holds every absolute path and nothing relative.
    if (folder == "/") return !path.empty() && path[0] == '/';
    if (folder.empty() || path.substr(0, folder.size()) != folder) return false;
    return path.size() == folder.size() || path[folder.size()] == '/';
}

// Mirrors a file's place under the root inside the archive: with archive "/bk/" and root "/p",
// "/p/src/a.c" gives "/bk/src/a.c" (below=2, slash=6, "/src" added), while "/p/a.c" or a file
// outside the root gives only its name, "/bk/a.c". An empty result means the path failed
// cleanAbsolutePath or there is no archive path.
std::string Archive::archivedCopy(const Project& project, std::string_view file) {
    if (!cleanAbsolutePath(file) || project.archivePath.empty()) return {};
    std::string folder = project.archivePath;
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::string_view root = project.root;
    while (root.size() > 1 && root.back() == '/')
        root.remove_suffix(1);
    std::size_t slash = file.find_last_of('/');
    // With root "/" below is 0, so the whole folder is kept: "/usr/a.c" becomes "/bk/usr/a.c".
    if (project.rootDefined && inside(file, root) && file.size() > root.size()) {
        std::size_t below = root == "/" ? 0 : root.size();
        if (slash > below) folder += std::string(file.substr(below, slash - below));
    }
    // An archive at "/" would otherwise give "//name".
    if (folder == "/") folder.clear();
    return folder + "/" + std::string(file.substr(slash + 1));
}

// The text written into each control file and matched by queryArchive: the name when there is one,
// else the root, else empty.
std::string Archive::identity(const Project& project) {
    if (project.name) return *project.name;
    return project.rootDefined ? project.root : std::string();
}

// Makes text printable for status lines and boxes: "a\tb\n" becomes "a\\tb" followed by a real
// newline. Only one trailing newline stays real; inner ones are escaped.
std::string Archive::shown(std::string_view text) {
    bool lineEnd = !text.empty() && text.back() == '\n';
    if (lineEnd) text.remove_suffix(1);
    std::string out;
    out.reserve(text.size() + 1);
    for (unsigned char c : text) {
        // Bytes from 0x80 up pass through unchanged, so multibyte UTF-8 text stays readable; only
        // bytes below 0x20 and 0x7F are escaped.
        if (c >= 0x20 && c != 0x7F)
            out.push_back(static_cast<char>(c));
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += printText("\\x%02x", c);
    }
    if (lineEnd) out.push_back('\n');
    return out;
}

// Resets all per-run state; backup and restore both call it first, so a stop or a taken medium
// from an earlier run does not carry over.
void Archive::start(Project& project, bool test, bool verify) {
    abort_ = false;
    project_ = &project;
    test_ = test;
    verify_ = verify;
    copyAll_ = false;
    lastDisk_ = 0;
    media_.clear();
    notDone_ = 0;
    window_.clearResults();
    disk_.begin(boundsOf(project));
}

void Archive::stop(std::string_view context, std::string_view message) {
    // The exchange lets only the first stop of a run print its line and raise the alarm; later
    // stops are silent, and abort_ stays set in every case.
    if (!abort_.exchange(true)) {
        status(printText("STOP - %.*s-> %.*s\n", static_cast<int>(context.size()), context.data(),
                         static_cast<int>(message.size()), message.data()));
        window_.alarm(Alarm::Error);
    }
}

// The disk layer's refusals to write into the project stop the work, named as such.
bool Archive::refused(ReturnCode code, const std::string& path) {
    // Returns true only for the two refusal codes, after stopping the run; any other code returns
    // false, so the caller reports its own error.
    if (code == kLandsInProject)
        stop(path, kInsideProjectText);
    else if (code == kReplacesProjectFile)
        stop(path, kReplacesProjectText);
    else
        return false;
    return true;
}

// Each failed check before the third shows a warning and tries again; the third failure stops the
// run. An abort set while waiting ends the loop with false.
bool Archive::checkDrive() {
    const std::string& path = project_->archivePath;
    for (int failures = 1; !abort_.load(); ++failures) {
        if (disk_.attached(path)) return true;
        if (failures == 3) {
            stop(path, "Cannot access drive");
            return false;
        }
        window_.warning("Please insert a disk", shown(path));
    }
    return false;
}

// Sets cluster_ and diskSize_ as side effects, which copyToArchive uses to round sizes and to
// reject files larger than the disk. It returns 0 when the allocation cannot be read or the
// reserve exceeds the free space.
std::uint64_t Archive::freeSpace() {
    platform::FsAllocation data;
    if (disk_.allocation(project_->archivePath, data) != rc::NoError) return 0;
    cluster_ = data.bytesPerSector * data.sectorsPerUnit;
    // A zero cluster would divide by zero in copyToArchive's rounding.
    if (cluster_ == 0) cluster_ = 1;
    diskSize_ = data.totalUnits * cluster_;
    std::uint64_t free = data.availableUnits * cluster_;
    // The reserve grows with the project's entry count: 10 entries reserve 266*10+32 = 2692 bytes.
    std::uint64_t reserve = 266 * static_cast<std::uint64_t>(project_->entryCount) + 32;
    return free > reserve ? free - reserve : 0;
}

// A control file that cannot be read stops the work with `openError`; one that was read but
// is not a control file (empty, cut short, a NUL) stops it as damaged.
std::optional<ControlFile> Archive::readControl(const std::string& path, const char* openError) {
    std::string text;
    ReturnCode code = disk_.readText(path, text, kControlLimit);
    std::optional<ControlFile> control;
    if (code == rc::NoError) control = parseControl(text);
    if (!control)
        stop(path, code == rc::NoError || code == rc::BadLength ? kDamagedControl : openError);
    return control;
}

// Returns the disk number in this disk's control file, or 0 when there is none, when it cannot be
// read, or when it belongs to another project. sameProject is false only in the last case.
std::uint32_t Archive::queryArchive(bool& sameProject) {
    std::string path = project_->archivePath + "/" + kControlName;
    sameProject = true;
    if (!disk_.query(path).exists) {
        results("Archive -> no archive control file on this disk\n");
        return 0;
    }
    std::optional<ControlFile> control = readControl(path, "Archive open for query error");
    if (!control) return 0;
    const Project& p = *project_;
    // The name must match exactly, while the root matches without regard to case.
    bool match = (p.name && control->identity == *p.name) ||
                 equalIgnoringCase(control->identity, p.rootDefined ? p.root : std::string());
    if (!match) {
        status(printText("Archive -> %s - %s\n", control->identity.c_str(),
                         "is not for this project"));
        sameProject = false;
        return 0;
    }
    results(printText("Archive -> %s", control->identity.c_str()));
    results(printText(" disk %u\n", control->disk));
    // Only disk 1 records how many disks there are; restore uses lastDisk_ to stop asking for
    // more.
    if (control->disk == 1) lastDisk_ = lastDisk(*control);
    return control->disk;
}

// The disk at the archive path is disk `n`: its control file says so, or, unless `strict`, it
// has none and its medium was not taken as another disk of this work already.
bool Archive::acceptDisk(std::uint32_t n, bool strict) {
    bool same = false;
    std::uint32_t d = queryArchive(same);
    // d is 0 when the disk has no control file; strict refuses such a disk, and a numbered disk
    // must match n in both modes.
    if (abort_.load() || !same || (d != n && (strict || d != 0))) return false;
    std::string medium = disk_.medium(project_->archivePath);
    auto taken = media_.find(medium);
    // A disk without a control file whose medium was already taken as another disk is refused, so
    // one medium never serves as two disks.
    if (d == 0 && taken != media_.end() && taken->second != n) {
        status(printText("Archive -> %s - %s %u\n", project_->archivePath.c_str(),
                         "this disk was taken as disk", taken->second));
        return false;
    }
    // Records the medium for disk n, so a later request for a different disk can recognise it.
    media_[medium] = n;
    return true;
}

// Tries the disk already in the drive first, then prompts up to three times, checking the drive
// and the disk again after each prompt.
bool Archive::requestDisk(std::uint32_t n, bool strict) {
    status(printText("Request disk ->%u\n", n));
    if (!checkDrive()) return false;
    if (acceptDisk(n, strict)) return true;
    for (int refusals = 0; refusals < 3 && !abort_.load(); ++refusals) {
        std::string before = disk_.medium(project_->archivePath);
        window_.askForDisk(printText("Please insert disk %u of your archive", n), "Load a disk",
                           disk_, project_->archivePath, before);
        if (abort_.load() || !checkDrive()) return false;
        if (acceptDisk(n, strict)) return true;
    }
    return false;
}

// Reads the control file only to report its disk number. Then every file's disk is set to 0, so
// backup places each file again from disk 1. If the read fails, the run stops and the placements
// are left as they were.
void Archive::loadControl() {
    std::string path = project_->archivePath + "/" + kControlName;
    if (disk_.query(path).exists) {
        std::optional<ControlFile> control = readControl(path, "Archive open for read error");
        if (!control) return;
        status(printText("Loading archive control file. Disk %u\n", control->disk));
    }
    for (ProjectFile& file : project_->files)
        file.disk = 0;
}

void Archive::saveControl(std::uint32_t n, bool withList) {
    std::string path = project_->archivePath + "/" + kControlName;
    if (!disk_.isFolder(project_->archivePath)) {
        ReturnCode code = disk_.makeFolder(project_->archivePath);
        if (code != rc::NoError) {
            if (!refused(code, project_->archivePath)) stop(path, "Archive path creation error");
            return;
        }
    }
    std::vector<ControlLine> lines;
    // Without the list, the control file carries only the identity and the disk number; backup
    // writes the full list once, on disk 1, after every file has its place.
    if (withList && !abort_.load())
        for (const ProjectFile& file : project_->files)
            lines.push_back({file.disk, file.path});
    status(printText("Saving archive control file. Disk %u\n", n));
    ReturnCode code = disk_.writeText(path, formatControl(identity(*project_), n, lines));
    if (code != rc::NoError && !refused(code, path)) stop(path, "Archive open for write error");
}

// Creates the folder of `file` with every missing level above it.
ReturnCode Archive::ensureFolder(const std::string& file) {
    std::string folder = folderPart(file);
    if (folder.empty() || disk_.isFolder(folder)) return rc::NoError;
    // Missing parents are made first by recursion; a nonzero code counts as an error, so the if
    // passes on any failure.
    if (ReturnCode code = ensureFolder(folder)) return code;
    ReturnCode code = disk_.makeFolder(folder);
    // A failed makeFolder is ignored when the folder exists anyway.
    return code == rc::NoError || disk_.isFolder(folder) ? rc::NoError : code;
}

bool Archive::needsCopy(const ProjectFile& file, const DiskFile& copy) const {
    if (!copy.exists || copyAll_) return true;
    // Stamps are compared in whole units: a copy at 4,100,000,000 and a file at 5,900,000,000 both
    // give 2, so nothing is copied, while a file at 6,000,000,000 gives 3 and is copied.
    return copy.stamp / kStampUnit < file.stamp / kStampUnit;
}

// A copy of a file that changes meanwhile is made again; one that keeps changing is reported
// and not kept (the work goes on). A failed copy stops the work.
Archive::Copied Archive::copyFile(const std::string& from, const std::string& to, bool freeFirst) {
    results(printText("copy %s to %s %s\n", from.c_str(), to.c_str(), how(verify_)));
    for (int attempt = 0; attempt < kCopyAttempts; ++attempt) {
        DiskFile before = disk_.query(from);
        // The free-first request reaches the disk layer only on the first attempt.
        ReturnCode code = disk_.copy(from, to, verify_, freeFirst && attempt == 0);
        // The source counts as steady when its state matches before and after the copy and the
        // disk layer did not report a change.
        bool steady = before.sameState(disk_.query(from)) && code != kChangedWhileCopied;
        if (code == rc::NoError && steady) return Copied::Yes;
        if (!steady) {
            status(printText(kWarningLine, from.c_str(), "changed while copied"));
            continue;
        }
        if (refused(code, to)) return Copied::Failed;
        std::string why = code == rc::WriteFault && verify_ ? "the copy read back differs"
                                                            : platform::returnCodeText(code);
        // A run already stopped is not reported again, but the copy still returns Failed.
        if (!abort_.exchange(true)) {
            status(printText(kErrorLine, to.c_str(), why.c_str()));
            status(printText("STOP - %s-> %s %d\n", to.c_str(), "File Copy Error",
                             static_cast<int>(code)));
            window_.alarm(Alarm::Error);
        }
        return Copied::Failed;
    }
    // After three unsteady attempts, a backup (freeFirst) removes its destination so no copy of a
    // changing file is kept; restore leaves the destination alone.
    if (freeFirst) disk_.remove(to);
    status(printText(kErrorLine, from.c_str(), "File keeps changing while it is copied"));
    window_.alarm(Alarm::Error);
    return Copied::KeptChanging;
}

// The plan must be sound before anything is written: every file has its own archive name,
// none of them is a project file or the control file, and the archive lies outside the project
// (wherever the path leads: ".." and links are resolved by the disk layer).
bool Archive::checkBackupPlan() {
    const Project& p = *project_;
    if (p.archivePath.empty() || p.archivePath[0] != '/') {
        stop(p.archivePath, "Archive path must be a full path");
        return false;
    }
    if (p.rootDefined && (inside(p.archivePath, p.root) || disk_.landsInProject(p.archivePath))) {
        stop(p.archivePath, kInsideProjectText);
        return false;
    }
    std::unordered_set<std::string> sources;
    for (const ProjectFile& file : p.files)
        sources.insert(file.path);
    // The control file's name is entered first, so a project file whose archive name collides with
    // it is caught as a duplicate. Two files outside the root, "/q/x" and "/r/x", both map to
    // "/bk/x", and the second one stops the run.
    std::unordered_map<std::string, std::string> owners;
    owners.emplace(p.archivePath + "/" + kControlName, "the archive control file");
    for (const ProjectFile& file : p.files) {
        std::string copy = archivedCopy(p, file.path);
        if (copy.empty()) {
            stop(file.path, kFileNameError);
            return false;
        }
        // A copy name equal to any project file's path would overwrite that source.
        if (sources.count(copy)) {
            stop(copy, kReplacesProjectText);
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

// Returns Done when the file is placed on this disk, NextDisk when it must wait for a later one
// (also after a stop, which ends backup's loop), and CannotSave when no disk can hold it.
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
        stop(source, kFileNameError);
        return Placed::NextDisk;
    }
    DiskFile old = disk_.query(copy);
    // An archive reached through a link into the project: its "copy" is the file itself, and
    // neither replacing nor freeing it may touch it.
    if (old.sameFile(src)) {
        stop(copy, kSameFile);
        return Placed::NextDisk;
    }
    // Replacing an existing copy frees its space, so that space counts as available for the new
    // copy.
    std::uint64_t oldSize = old.exists ? old.allocated + old.eaSize : 0;
    std::uint64_t bytes = src.size, ea = src.eaSize;
    // Called in both modes so cluster_ and diskSize_ are current; only the real branch takes its
    // result as available_.
    std::uint64_t freeNow = freeSpace();
    // Data is rounded up to whole clusters: with a cluster of 4096, 5000 bytes and an ea of 100
    // need 8192+100 = 8292.
    std::uint64_t needed = (bytes + cluster_ - 1) / cluster_ * cluster_ + ea;
    auto fileLine = [&] {
        status(printText(kFileLine, source.c_str(), ull(bytes), ull(ea),
                         project_->archivePath.c_str(), ull(needed), ull(available_ + oldSize)));
    };
    // A test writes nothing and keeps available_ as a running estimate across files; an oversized
    // file ends the whole test.
    if (test_) {
        if (!needsCopy(file, old)) return Placed::Done;
        if (ea + bytes > diskSize_) {
            status(printText("ERROR - %s-> %s:- file=%llu, disk=%llu\n", source.c_str(), kTooLarge,
                             ull(ea + bytes), ull(diskSize_)));
            window_.alarm(Alarm::Error);
            abort_ = true;
            return Placed::CannotSave;
        }
        if (needed < oldSize) status(printText("File size?! -> old size=%llu ->", ull(oldSize)));
        // A file that does not fit is treated as moved: its old copy's space is counted as freed
        // on this disk.
        if (needed > available_ + oldSize) {
            status(printText(kMoveLine, copy.c_str()));
            available_ += oldSize;
            return Placed::NextDisk;
        }
        fileLine();
        results(printText(kCopyTestLine, source.c_str(), copy.c_str(), how(verify_)));
    } else {
        if (ea + bytes > diskSize_) {
            status(printText(kErrorLine, source.c_str(), kTooLarge));
            window_.warning(shown(source), "This file cannot be saved");
            return Placed::CannotSave;
        }
        available_ = freeNow;
        // The existing copy is removed so no stale version stays on this disk; the file goes to a
        // later disk.
        if (needed > available_ + oldSize) {
            if (old.exists && refused(disk_.remove(copy), copy)) return Placed::NextDisk;
            status(printText(kMoveLine, copy.c_str()));
            return Placed::NextDisk;
        }
        if (!needsCopy(file, old)) return Placed::Done;
        fileLine();
        if (ReturnCode code = ensureFolder(copy)) {
            if (!refused(code, copy)) stop(copy, kUnableToSetPath);
            return Placed::NextDisk;
        }
        switch (copyFile(source, copy, true)) {
        case Copied::Yes:
            break;
        case Copied::KeptChanging:
            return Placed::CannotSave;
        case Copied::Failed:
            return Placed::NextDisk;
        }
    }
    // The old copy's space is added back before the new size is taken, clamped at 0: 10000
    // available, an old copy of 4096 and 8292 needed leave 5804.
    available_ = available_ + oldSize > needed ? available_ + oldSize - needed : 0;
    return Placed::Done;
}

// A file placed on an earlier disk leaves a stale copy on this one. The copy's space is returned
// so backup can add it to available_; a test only reports the deletion but still counts the space.
std::uint64_t Archive::deleteFromDisk(const ProjectFile& file) {
    std::string copy = archivedCopy(*project_, file.path);
    if (copy.empty()) {
        stop(file.path, kFileNameError);
        return 0;
    }
    DiskFile old = disk_.query(copy);
    if (!old.exists) return 0;
    if (old.sameFile(disk_.query(file.path))) {
        stop(copy, kSameFile);
        return 0;
    }
    if (test_) {
        status(printText("File -> %s marked for deletion\n", copy.c_str()));
    } else {
        status(printText("Delete file -> %s from this disk\n", copy.c_str()));
        if (refused(disk_.remove(copy), copy)) return 0;
    }
    return old.allocated + old.eaSize;
}

// "ERROR - <archive>-> 2 files not archived": the work went on but is not complete.
void Archive::tellNotDone(const char* what) {
    if (notDone_ == 0) return;
    std::string count = printText("%zu %s %s", notDone_, notDone_ == 1 ? "file" : "files", what);
    status(printText(kErrorLine, project_->archivePath.c_str(), count.c_str()));
    window_.alarm(Alarm::Error);
}

// The disk loop: on disk i, a file with disk 0 or i is placed, a file marked kNotSaved is skipped,
// a file placed on an earlier disk has its copy here deleted, and a file on a later disk calls for
// another pass.
bool Archive::backup(Project& project, const BackupOptions& options) {
    start(project, options.test, options.verify);
    copyAll_ = options.copyAll;
    // When the plan is unsound, abort_ is already set, so the disk request below is skipped.
    if (checkBackupPlan() && checkDrive()) available_ = freeSpace();
    if (!abort_.load() && !requestDisk(1, false)) stop(project.archivePath, "Cannot get disk 1");
    if (abort_.load()) return false;
    std::uint32_t i = 1;
    // Run after disk 1 is accepted; it clears every file's placement.
    loadControl();
    while (!abort_.load()) {
        bool nextDisk = false;
        bool placed = false;
        for (ProjectFile& file : project.files) {
            if (abort_.load()) break;
            std::uint32_t& h = file.disk;
            // Done places the file on disk i, CannotSave marks it kNotSaved for good, and NextDisk
            // puts it back to 0 for the next disk.
            if (h == i || h == 0) {
                switch (copyToArchive(file)) {
                case Placed::Done:
                    h = i;
                    placed = true;
                    break;
                case Placed::CannotSave:
                    h = kNotSaved;
                    break;
                case Placed::NextDisk:
                    h = 0;
                    nextDisk = true;
                    break;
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
                    status(printText(kErrorLine, file.path.c_str(), kTooLarge));
                    file.disk = kNotSaved;
                }
            break;
        }
        // Later disks are asked for without strictness, so a blank disk is accepted unless its
        // medium was taken as another disk.
        ++i;
        if (!requestDisk(i, false)) {
            stop(project.archivePath, printText("Cannot get disk %u", i));
            break;
        }
        // Refreshes both the free space and the cluster size for the new disk.
        available_ = freeSpace();
    }
    if (!test_ && !abort_.load()) {
        // Disk 1 must come back with its own control file (strict) before the full list is written
        // on it.
        if (requestDisk(1, true))
            saveControl(1, true);
        else
            stop(project.archivePath, "Cannot get disk 1");
    }
    if (abort_.load()) return false;
    // Files are counted as not archived only after a run that was not stopped; tellNotDone raises
    // the error alarm when there are any.
    notDone_ = static_cast<std::size_t>(
        std::count_if(project.files.begin(), project.files.end(),
                      [](const ProjectFile& file) { return file.disk == kNotSaved; }));
    tellNotDone("not archived");
    if (test_) {
        status(printText("End -> Backup test finished:- %s will have about %llu bytes free\n",
                         project.archivePath.c_str(), ull(available_)));
    } else {
        available_ = freeSpace();
        status(printText("End -> Backup finished:- %s has %llu bytes free\n",
                         project.archivePath.c_str(), ull(available_)));
    }
    // The note alarm sounds only when every file was saved.
    if (notDone_ == 0) window_.alarm(Alarm::Note);
    return true;
}

// Yes means copied (or, in a test, found as a regular file). Deferred means look on the next disk,
// and after a stop the loop ends instead. Refused means the file is given up and counted as not
// restored.
Archive::Restored Archive::restoreFile(const ProjectFile& file) {
    std::string copy = archivedCopy(*project_, file.path);
    if (copy.empty()) {
        stop(file.path, kFileNameError);
        return Restored::Deferred;
    }
    // The target must lie strictly below restoreRoot; the root itself and anything outside it are
    // refused.
    if (!inside(file.path, project_->restoreRoot) ||
        file.path.size() <= project_->restoreRoot.size()) {
        status(
            printText(kWarningLine, file.path.c_str(), "outside the project root, not restored"));
        return Restored::Refused;
    }
    // Only a regular file is read, reached without a link at any level below the archive path:
    // a link could lead anywhere, a FIFO would never end.
    DiskFile archived = disk_.query(copy);
    if (test_) results(printText(kCopyTestLine, copy.c_str(), file.path.c_str(), how(verify_)));
    if (!archived.exists) {
        status(printText(kWarningLine, copy.c_str(), "file deferred to next volume"));
        return Restored::Deferred;
    }
    if (!archived.regular) {
        status(printText(kWarningLine, copy.c_str(),
                         "not a regular file (a link, FIFO, device or folder), not restored"));
        return Restored::Refused;
    }
    // A test stops once it finds a regular copy; nothing is written.
    if (test_) return Restored::Yes;
    if (ensureFolder(file.path) != rc::NoError) {
        stop(file.path, kUnableToSetPath);
        return Restored::Deferred;
    }
    if (archived.sameFile(disk_.query(file.path))) {
        stop(file.path, kSameFile);
        return Restored::Deferred;
    }
    // A copy that kept changing is given up; a failed copy has stopped the run, so Deferred only
    // ends the loop.
    switch (copyFile(copy, file.path, false)) {
    case Copied::Yes:
        return Restored::Yes;
    case Copied::KeptChanging:
        return Restored::Refused;
    case Copied::Failed:
        break;
    }
    return Restored::Deferred;
}

// Restores each file, or only the selected ones, disk by disk. Disk 1 is strict; later disks are
// not. The run returns false when it was stopped.
bool Archive::restore(Project& project, const RestoreOptions& options, bool selectedOnly) {
    start(project, options.test, options.verify);
    for (ProjectFile& file : project.files)
        file.restored = false;
    auto concerned = [selectedOnly](const ProjectFile& file) {
        return !selectedOnly || file.selected;
    };
    // Disk 1 must be this project's: a folder without its control file is no archive of it.
    if (project.archivePath.empty() || project.archivePath[0] != '/')
        stop(project.archivePath, "Archive path must be a full path");
    else if (!requestDisk(1, true))
        stop(project.archivePath, "Cannot get disk 1");
    // Files already restored or refused are skipped on each later disk, so each file is copied at
    // most once.
    std::uint32_t disk = 1;
    std::size_t refused = 0;
    while (!abort_.load()) {
        bool nextDisk = false;
        for (ProjectFile& file : project.files) {
            if (abort_.load()) break;
            if (!concerned(file) || file.restored) continue;
            switch (restoreFile(file)) {
            case Restored::Yes:
                file.restored = true;
                break;
            case Restored::Deferred:
                nextDisk = true;
                break;
            case Restored::Refused:
                file.restored = true; // looked for no further
                ++refused;
                break;
            }
        }
        if (abort_.load() || !nextDisk) break;
        // Disk 1 says how many disks there are: none beyond them is asked for.
        if (lastDisk_ != 0 && disk >= lastDisk_) {
            for (const ProjectFile& file : project.files)
                if (concerned(file) && !file.restored)
                    status(printText(kWarningLine, file.path.c_str(),
                                     "not found on any disk of the archive"));
            break;
        }
        ++disk;
        // When disk 1 gave no disk count, lastDisk_ is 0, and disks are asked for until one cannot
        // be had.
        if (!requestDisk(disk, false))
            stop(project.archivePath, printText("Cannot get disk %u", disk));
    }
    if (!abort_.load()) {
        // The count covers files given up and files still not found; it is skipped when the run
        // was stopped.
        notDone_ =
            refused + static_cast<std::size_t>(std::count_if(
                          project.files.begin(), project.files.end(),
                          [&](const ProjectFile& f) { return concerned(f) && !f.restored; }));
        tellNotDone("not restored");
    }
    // The closing line is written even after a stop; the return value says whether the run was
    // stopped.
    status("End -> Restore finished\n");
    if (!abort_.load() && notDone_ == 0) window_.alarm(Alarm::Note);
    return !abort_.load();
}

} // namespace archive

// A disk layer in memory: the project's files in one store, and removable media of chosen sizes
// of which one at a time sits at the archive path.
#pragma once

#include "make/archive/archive.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace archive_test {

struct FakeFile {
    std::string data;
    std::int64_t stamp = 0;
    std::uint64_t eaSize = 0;
    bool regular = true;
    std::uint64_t inode = 0;
};

struct Medium {
    std::uint64_t cluster = 512;
    std::uint64_t units = 64;
    std::map<std::string, FakeFile> files; // by full path
    std::set<std::string> folders;
};

class FakeDisk : public archive::Disk {
public:
    explicit FakeDisk(std::string archivePath) : mount_(std::move(archivePath)) {}

    // Adds a medium of `units` clusters; returns its index.
    std::size_t addMedium(std::uint64_t units, std::uint64_t cluster = 512);
    void insert(std::size_t medium) { current_ = medium; }
    void eject() { current_ = kNone; }
    std::size_t current() const { return current_; }
    Medium& medium(std::size_t i) { return media_[i]; }
    std::size_t mediaCount() const { return media_.size(); }

    void put(const std::string& path, std::string data, std::int64_t stamp = 4'000'000'000,
             std::uint64_t eaSize = 4);
    const FakeFile* find(const std::string& path);
    std::map<std::string, FakeFile>& project() { return project_; }
    // The next `times` copies of `path` see it change while they run.
    void changeWhileCopied(const std::string& path, int times) { changing_[path] = times; }
    int copies = 0;
    // Every copy fails with this code (0: copies succeed).
    archive::ReturnCode copyFails = 0;

    void begin(const archive::Bounds& bounds) override { bounds_ = bounds; }
    // Compared by the path's text with "." and ".." levels taken away.
    bool landsInProject(const std::string& path) override;
    bool attached(const std::string& path) override;
    archive::ReturnCode allocation(const std::string& path, platform::FsAllocation& out) override;
    std::string medium(const std::string& path) override;
    bool mounted(const std::string&) override { return current_ != kNone; }
    archive::DiskFile query(const std::string& path) override;
    bool isFolder(const std::string& path) override;
    archive::ReturnCode makeFolder(const std::string& path) override;
    archive::ReturnCode remove(const std::string& path) override;
    archive::ReturnCode copy(const std::string& from, const std::string& to, bool verify,
                             bool freeFirst) override;
    archive::ReturnCode readText(const std::string& path, std::string& out,
                                 std::size_t limit) override;
    archive::ReturnCode writeText(const std::string& path, const std::string& text) override;

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    bool onMedium(const std::string& path) const;
    std::map<std::string, FakeFile>* storeFor(const std::string& path);
    std::set<std::string>* foldersFor(const std::string& path);

    std::string mount_;
    archive::Bounds bounds_;
    std::vector<Medium> media_;
    std::size_t current_ = kNone;
    std::map<std::string, FakeFile> project_;
    std::set<std::string> projectFolders_{"/"};
    std::map<std::string, int> changing_;
    std::uint64_t nextInode_ = 100;
};

// The window: texts gathered, boxes counted, and each request for a disk answered by a
// function of the test (by default: nothing changes).
class FakeWindow : public archive::ArchiveWindow {
public:
    std::string statusText, resultsText;
    std::vector<std::string> warnings;
    std::vector<std::string> asked;
    int errorAlarms = 0;
    std::function<void(const std::string&)> onAsk;
    std::function<void()> onCopy; // called as a copy begins

    void status(std::string_view text) override { statusText += text; }
    void results(std::string_view text) override {
        resultsText += text;
        if (onCopy && text.substr(0, 5) == "copy ") onCopy();
    }
    void clearResults() override { resultsText.clear(); }
    void warning(std::string_view text, std::string_view caption) override {
        warnings.push_back(std::string(caption) + ": " + std::string(text));
    }
    void askForDisk(std::string_view text, std::string_view, archive::Disk&, const std::string&,
                    const std::string&) override {
        asked.emplace_back(text);
        if (onAsk) onAsk(std::string(text));
    }
    void alarm(archive::Alarm kind) override { errorAlarms += kind == archive::Alarm::Error; }
};

} // namespace archive_test

// The walk of the file search and its scanning helpers. The search thread reads the folders and
// lines their files up in walk order; helper threads scan the files; the search thread reports
// each one, in the order of the line, once it has been scanned.
#include "editor/search/file_search.h"

#include "editor/search/text_scanner.h"
#include "platform/file_info.h"
#include "platform/paths.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet::search {

std::optional<SearchTarget> searchTarget(std::string_view fileNames,
                                         std::string_view workingDirectory) {
    if (fileNames.empty() || fileNames.back() == '/') return std::nullopt;
    if (fileNames[0] == '.' && fileNames.size() <= 2) return std::nullopt;
    std::string full = platform::resolvePath(workingDirectory, fileNames);
    std::size_t slash = full.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    return SearchTarget{slash == 0 ? std::string("/") : full.substr(0, slash),
                        full.substr(slash + 1)};
}

bool patternMatches(std::string_view pattern, std::string_view name) {
    if (pattern.find_first_of("*?") == std::string_view::npos) return pattern == name;
    return platform::wildcardMatch(pattern, name);
}

namespace {

// Files lined up ahead of the report at most; the walk waits for the scans beyond that.
constexpr std::size_t kAhead = 2048;
// Files a helper takes at a time.
constexpr std::size_t kBatch = 16;
// How often a report waiting for a long scan looks at the stop flag.
constexpr auto kStopPoll = std::chrono::milliseconds(20);

bool writable(int folderFd, const char* name) {
    return ::faccessat(folderFd, name, W_OK, 0) == 0;
}

// One step of the walk order: a folder entered, or one of its files.
struct Item {
    std::string path;
    bool folder = false;
    bool scanned = false; // guarded by the line's lock
    bool matched = false;
};

// The line of items in walk order, the helper threads that scan its files, and the report of
// its front.
class ScanLine {
public:
    ScanLine(const TextScanner& scanner, bool checkReadOnly, unsigned threads)
        : scanner_(scanner), checkReadOnly_(checkReadOnly) {
        for (unsigned i = 0; i < threads; ++i)
            helpers_.emplace_back([this] { scanFiles(); });
    }
    ~ScanLine() {
        halt_ = true;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        work_.notify_all();
        for (std::thread& t : helpers_)
            t.join();
    }

    // A folder and its files, lined up at once: one lock, and one call for the helpers.
    void addFolder(const std::string& folder, const std::vector<std::string>& files) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            items_.push_back(Item{folder, true, true, false});
            for (const std::string& name : files)
                items_.push_back(Item{platform::joinPath(folder, name), false, false, false});
        }
        if (!files.empty()) work_.notify_all();
    }

    // Reports the scanned items at the front; waits for scans until at most `leave` items are
    // left. False when the report must end (stopped, or the list cannot take more).
    bool report(SearchReport& out, std::size_t leave, const std::atomic<bool>& stop,
                bool statusOfFiles) {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!items_.empty()) {
            if (stop.load() || halt_.load()) {
                halt_ = true;
                return false;
            }
            Item& front = items_.front();
            if (!front.folder && !front.scanned) {
                if (items_.size() <= leave) return true;
                reporterWaits_ = true;
                done_.wait_for(lock, kStopPoll);
                reporterWaits_ = false;
                continue;
            }
            Item item = std::move(front);
            items_.pop_front();
            ++base_;
            lock.unlock();
            // The status first, then the name: the window shows what it is looking at.
            if (item.folder || statusOfFiles) out.status(item.path);
            if (item.matched && !out.found(item.path)) {
                halt_ = true;
                return false;
            }
            lock.lock();
        }
        return true;
    }

private:

    // A helper thread: takes the next file of the line, scans it, marks it.
    void scanFiles() {
        std::vector<char> buffer;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (next_ < base_) next_ = base_; // folders at the front have gone already
            while (next_ < base_ + items_.size() && items_[next_ - base_].folder)
                ++next_;
            if (next_ >= base_ + items_.size()) {
                if (closing_) return;
                work_.wait(lock);
                continue;
            }
            // A few files at a time, so that the helpers seldom meet at the lock.
            Item* batch[kBatch];
            std::size_t count = 0;
            while (count < kBatch && next_ < base_ + items_.size()) {
                Item& item = items_[next_++ - base_];
                if (!item.folder) batch[count++] = &item;
            }
            lock.unlock();
            bool matched[kBatch];
            for (std::size_t i = 0; i < count; ++i)
                matched[i] = !halt_.load() && examine(batch[i]->path, buffer);
            lock.lock();
            for (std::size_t i = 0; i < count; ++i) {
                batch[i]->matched = matched[i];
                batch[i]->scanned = true;
            }
            if (reporterWaits_) done_.notify_one();
        }
    }

    // Whether a file is taken: writable unless read-only files are wanted, and holding the text.
    // Only regular files are read: the open does not wait (a FIFO put there since the folder was
    // read), and what it opened is checked before the first read.
    bool examine(const std::string& path, std::vector<char>& buffer) {
        if (checkReadOnly_ && !writable(AT_FDCWD, path.c_str())) return false;
        if (scanner_.empty()) return true;
        int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st;
        bool matched = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                       scanner_.fileContains(fd, static_cast<std::size_t>(st.st_size), halt_,
                                             buffer);
        ::close(fd);
        return matched;
    }

    const TextScanner& scanner_;
    const bool checkReadOnly_;
    std::atomic<bool> halt_{false};
    std::mutex mutex_;
    std::condition_variable work_; // a file was lined up, or the line closes
    std::condition_variable done_; // a file was scanned
    std::deque<Item> items_;       // references stay valid as items come and go at the ends
    std::size_t base_ = 0;         // the walk-order number of the front item
    std::size_t next_ = 0;         // the number of the next item to scan
    bool closing_ = false;
    bool reporterWaits_ = false;
    std::vector<std::thread> helpers_;
};

// The entries of one folder that the walk takes: matching files and (when wanted) subfolders,
// each sorted by name; hidden names never, and neither what is not a regular file or a folder.
struct FolderEntries {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

using FolderId = std::pair<dev_t, ino_t>;

// Reads one folder; false when it cannot be read or was walked already.
bool readFolder(const std::string& path, const std::string& pattern, const SearchOptions& options,
                std::set<FolderId>& visited, const std::atomic<bool>& stop, FolderEntries& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !visited.insert({st.st_dev, st.st_ino}).second) {
        ::close(fd);
        return false;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (stop.load(std::memory_order_relaxed)) break;
        const char* name = entry->d_name;
        if (name[0] == '.') continue;
        unsigned char type = entry->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat target;
            if (::fstatat(fd, name, &target, 0) != 0) continue; // a dangling link
            type = S_ISREG(target.st_mode) ? DT_REG : S_ISDIR(target.st_mode) ? DT_DIR : DT_UNKNOWN;
        }
        if (type == DT_REG && patternMatches(pattern, name))
            out.files.emplace_back(name);
        else if (type == DT_DIR && options.subdirectories &&
                 (options.includeReadOnly || writable(fd, name)))
            out.folders.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(out.files.begin(), out.files.end());
    std::sort(out.folders.begin(), out.folders.end());
    return true;
}

unsigned helperCount(unsigned asked) {
    if (asked > 0) return asked;
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

} // namespace

SearchEnd runSearch(const SearchRequest& request, SearchReport& report,
                    const std::atomic<bool>& stop, unsigned scanThreads) {
    std::optional<SearchTarget> target =
        searchTarget(request.fileNames, request.workingDirectory);
    if (!target) {
        report.invalidFileNames();
        return SearchEnd::Invalid;
    }
    const TextScanner scanner(request.text, request.options.caseSensitive);
    bool stopped = false;
    {
        ScanLine line(scanner, !request.options.includeReadOnly, helperCount(scanThreads));
        std::set<FolderId> visited;
        // Folders still to walk, the next one last: depth first, in name order.
        std::vector<std::string> pending{target->folder};
        while (!pending.empty() && !stopped) {
            std::string folder = std::move(pending.back());
            pending.pop_back();
            FolderEntries entries;
            if (readFolder(folder, target->pattern, request.options, visited, stop, entries)) {
                line.addFolder(folder, entries.files);
                for (auto it = entries.folders.rbegin(); it != entries.folders.rend(); ++it)
                    pending.push_back(platform::joinPath(folder, *it));
            }
            // A folder of many files is lined up whole; the walk then waits for the scans.
            stopped = !line.report(report, kAhead, stop, !scanner.empty());
        }
        if (!stopped) stopped = !line.report(report, 0, stop, !scanner.empty());
    }
    report.status(stopped ? kAbortedText : kReadyText);
    report.ended();
    return stopped ? SearchEnd::Stopped : SearchEnd::Completed;
}

namespace {

// Marks the search as done before the window hears of its end, so that the window can start the
// next one as soon as it has.
class EndingReport : public SearchReport {
public:
    EndingReport(SearchReport& out, std::atomic<bool>& done) : out_(out), done_(done) {}
    void status(const std::string& text) override { out_.status(text); }
    bool found(const std::string& path) override { return out_.found(path); }
    void invalidFileNames() override {
        done_ = true;
        out_.invalidFileNames();
    }
    void ended() override {
        done_ = true;
        out_.ended();
    }

private:
    SearchReport& out_;
    std::atomic<bool>& done_;
};

} // namespace

FileSearch::~FileSearch() {
    stop();
}

bool FileSearch::start(SearchRequest request, SearchReport& report, unsigned scanThreads) {
    if (!done_.load()) return false;
    if (thread_.joinable()) thread_.join();
    stop_ = false;
    done_ = false;
    thread_ = std::thread([this, request = std::move(request), &report, scanThreads] {
        EndingReport ending(report, done_);
        end_ = runSearch(request, ending, stop_, scanThreads);
    });
    return true;
}

void FileSearch::stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

} // namespace quillet::search

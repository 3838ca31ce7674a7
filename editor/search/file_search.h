// The file search: the file names to search for (a name pattern with an optional folder) and a
// text; the walk through the folders lists each matching file that holds the text, in walk
// order.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace quillet::search {

inline constexpr const char* kInitialFileNames = "*.*";
inline constexpr std::size_t kFileNamesLimit = 260;
inline constexpr std::size_t kTextLimit = 255;
inline constexpr const char* kWaitText = "Please wait...";
inline constexpr const char* kReadyText = "Ready";
inline constexpr const char* kAbortedText = "Process aborted";

struct SearchOptions {
    bool caseSensitive = false;
    bool subdirectories = false;
    bool includeReadOnly = false;
};

struct SearchRequest {
    std::string fileNames;
    std::string text;
    std::string workingDirectory; // the base of relative file names
    SearchOptions options;
};

// Where the file names point: the folder searched first and the name pattern.
struct SearchTarget {
    std::string folder;
    std::string pattern;
};

// The target of `fileNames` made absolute against `workingDirectory` as the editor resolves
// relative names; nothing when it is empty, "." or ".." (any name of at most two bytes that
// starts with "."), or ends with "/".
std::optional<SearchTarget> searchTarget(std::string_view fileNames,
                                         std::string_view workingDirectory);

// Whether a file name matches the pattern: "*" any run of characters, "?" one, letters without
// regard to case, "*.*" every name; a pattern without wildcards names one file exactly.
bool patternMatches(std::string_view pattern, std::string_view name);

// What the search tells its window, always from the thread running the search, in walk order.
class SearchReport {
public:
    virtual ~SearchReport() = default;
    // The status line: the folder or file being searched, then "Ready" or "Process aborted".
    virtual void status(const std::string& text) = 0;
    // A file that matches; false when the list cannot take it (the search then ends).
    virtual bool found(const std::string& path) = 0;
    // The file names cannot be searched ("Error in Filepath").
    virtual void invalidFileNames() = 0;
    // The search has ended (after the last status).
    virtual void ended() = 0;
};

// How a search ended.
enum class SearchEnd : std::uint8_t { Invalid, Completed, Stopped };

// Runs one whole search on the calling thread, scanning files on `scanThreads` helper threads
// (0: as many as the machine has processors, at most 4). Folders reached twice (through symbolic
// links) are walked once; folders and files that cannot be read are passed over; only regular
// files are opened. `stop` is looked at between files and between a file's blocks.
SearchEnd runSearch(const SearchRequest& request, SearchReport& report,
                    const std::atomic<bool>& stop, unsigned scanThreads = 0);

// The search thread: one search at a time.
class FileSearch {
public:
    FileSearch() = default;
    ~FileSearch();
    FileSearch(const FileSearch&) = delete;
    FileSearch& operator=(const FileSearch&) = delete;

    // Starts a search on a thread of its own (a finished one is awaited first); false while one
    // runs. `report` must live until the search has ended.
    bool start(SearchRequest request, SearchReport& report, unsigned scanThreads = 0);
    // Whether a search is running (its ended() may not have been called yet).
    bool running() const { return !done_.load(); }
    // Asks a running search to stop and waits for its thread.
    void stop();
    // How the last search ended (valid once it is no longer running).
    SearchEnd lastEnd() const { return end_.load(); }

private:
    std::thread thread_;
    std::atomic<bool> done_{true};
    std::atomic<bool> stop_{false};
    std::atomic<SearchEnd> end_{SearchEnd::Completed};
};

} // namespace quillet::search

// The file search: resolving the file names, the walk order, the options, and what users' folders hold
// (symbolic link loops, unreadable folders, FIFOs, hidden names).
#include "editor/search/file_search.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillet::search {
namespace {

using testing_support::TempDir;

// Records what the search reports: "status <text>", "found <path>", "invalid", "ended".
class RecordingReport : public SearchReport {
public:
    // Every report call is recorded under the mutex, since the search may report from another
    // thread.
    void status(const std::string& text) override { add("status " + text); }
    // The path is recorded first either way, so a refused path still shows up. The answer turns
    // false once more than capacity paths have been found.
    bool found(const std::string& path) override {
        add("found " + path);
        std::lock_guard<std::mutex> lock(mutex_);
        return ++foundCount_ <= capacity;
    }
    void invalidFileNames() override { add("invalid"); }
    void ended() override { add("ended"); }

    std::vector<std::string> events() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    // The found paths, relative to `root`.
    std::vector<std::string> foundUnder(const std::string& root) {
        std::vector<std::string> out;
        for (const std::string& e : events())
            if (e.rfind("found ", 0) == 0) out.push_back(e.substr(6 + root.size() + 1));
        return out;
    }
    // Waits up to 20 seconds for the last event to be "ended" or "invalid", and answers false on a
    // timeout.
    bool waitEnded() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] {
            return !events_.empty() && (events_.back() == "ended" || events_.back() == "invalid");
        });
    }
    // The largest size_t, so by default the list never fills.
    std::size_t capacity = static_cast<std::size_t>(-1);

private:
    void add(std::string e) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(e));
        // Wakes waitEnded on every new event.
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
    std::size_t foundCount_ = 0;
};

// One table row: the file names as typed, and the folder and pattern they resolve to, or none when
// they are invalid.
struct Target {
    const char* fileNames;
    std::optional<std::pair<const char*, const char*>> target; // folder, pattern
};

TEST(SearchTarget, ResolvesTheFileNamesAgainstTheWorkingDirectory) {
    // Relative names are joined to /src, and the last slash splits the folder from the pattern,
    // with .. climbing to /. An empty name, ".", "..", ".c", a name ending in a slash, and "/" all
    // give no target.
    const Target table[] = {
        {"*.*", std::pair{"/src", "*.*"}},
        {"*.c", std::pair{"/src", "*.c"}},
        {"lib/*.h", std::pair{"/src/lib", "*.h"}},
        {"./*.c", std::pair{"/src", "*.c"}},
        {"../*.c", std::pair{"/", "*.c"}},
        {"/etc/*.conf", std::pair{"/etc", "*.conf"}},
        {"/x", std::pair{"/", "x"}},
        {".profile", std::pair{"/src", ".profile"}},
        {"C:*.c", std::pair{"/src", "C:*.c"}}, // no drives: a colon is a character
        {"name with blanks.c", std::pair{"/src", "name with blanks.c"}},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {".c", std::nullopt},
        {"lib/", std::nullopt},
        {"/", std::nullopt},
    };
    for (const Target& t : table) {
        std::optional<SearchTarget> got = searchTarget(t.fileNames, "/src");
        ASSERT_EQ(got.has_value(), t.target.has_value()) << t.fileNames;
        // An invalid row has nothing more to compare.
        if (!got) continue;
        EXPECT_EQ(got->folder, t.target->first) << t.fileNames;
        EXPECT_EQ(got->pattern, t.target->second) << t.fileNames;
    }
}

TEST(SearchTarget, PatternsMatchAsDirectorySearchesDo) {
    // A pattern with wildcards matches regardless of case, and *.* matches a name without a dot. A
    // name without wildcards must match exactly, case included.
    EXPECT_TRUE(patternMatches("*.*", "Makefile"));
    EXPECT_TRUE(patternMatches("*.C", "main.c"));
    EXPECT_TRUE(patternMatches("ma?n.c", "main.c"));
    EXPECT_FALSE(patternMatches("*.c", "main.cpp"));
    EXPECT_TRUE(patternMatches("main.c", "main.c"));
    EXPECT_FALSE(patternMatches("main.c", "MAIN.C")); // a plain name is one exact file
}

// A small tree: two files and two subfolders under the root, one deeper.
class Tree : public ::testing::Test {
protected:
    void SetUp() override {
        // b is made before a, yet every walk lists a first. .hidden.c holds the text but is never
        // listed. z.c and a/one.c use CR LF line ends.
        root = dir.path() + "/tree";
        ::mkdir(root.c_str(), 0755);
        for (const char* d : {"b", "a", "a/deep"})
            ::mkdir((root + "/" + d).c_str(), 0755);
        put("z.c", "int z;\r\nfind me\r\n");
        put("m.c", "nothing here\n");
        put("m.h", "FIND ME\n");
        put("a/one.c", "find\r\nme");
        put("a/deep/two.c", "we find me here");
        put("b/three.c", "not this\n");
        put(".hidden.c", "find me");
    }
    void put(const std::string& name, const std::string& bytes) {
        dir.write("tree/" + name, bytes);
    }
    std::vector<std::string> search(const std::string& fileNames, const std::string& text,
                                    SearchOptions options, RecordingReport& report) {
        // runSearch returns the way the search ended, here with a stop flag never raised, and must
        // report Completed. The found paths are answered relative to the root.
        std::atomic<bool> stop{false};
        SearchEnd end = runSearch({fileNames, text, root, options}, report, stop, 2);
        EXPECT_EQ(end, SearchEnd::Completed);
        return report.foundUnder(root);
    }
    std::vector<std::string> search(const std::string& fileNames, const std::string& text,
                                    SearchOptions options) {
        RecordingReport report;
        return search(fileNames, text, options, report);
    }

    TempDir dir;
    std::string root;
};

using Names = std::vector<std::string>;

TEST_F(Tree, WalksFilesFirstThenEachSubfolderDepthFirst) {
    SearchOptions all{false, true, true};
    EXPECT_EQ(search("*.c", "", all), (Names{"m.c", "z.c", "a/one.c", "a/deep/two.c", "b/three.c"}));
    EXPECT_EQ(search("*.c", "", {false, false, true}), (Names{"m.c", "z.c"}));
    EXPECT_EQ(search("a/*.*", "", all), (Names{"a/one.c", "a/deep/two.c"}));
}

TEST_F(Tree, ListsOnlyFilesHoldingTheText) {
    // CR LF arrives as LF: "find\nme" is in a/one.c only.
    EXPECT_EQ(search("*.*", "find\nme", {true, true, true}), (Names{"a/one.c"}));
    // Matching case leaves out the "FIND ME" of m.h; without it, m.h is listed, ahead of z.c by
    // name.
    EXPECT_EQ(search("*.*", "find me", {true, true, true}), (Names{"z.c", "a/deep/two.c"}));
    EXPECT_EQ(search("*.*", "find me", {false, true, true}),
              (Names{"m.h", "z.c", "a/deep/two.c"}));
    // A text held by no file lists nothing.
    EXPECT_EQ(search("*.*", "in no file", {false, true, true}), Names{});
}

TEST_F(Tree, ReportsFoldersAndFilesInWalkOrderThenReady) {
    RecordingReport report;
    // Only the root is walked: a status for the folder and one per *.c file, then a found for z.c,
    // whose "int z;" holds the text, then Ready and ended.
    search("*.c", "int", {true, false, true}, report);
    EXPECT_EQ(report.events(),
              (Names{"status " + root, "status " + root + "/m.c", "status " + root + "/z.c",
                     "found " + root + "/z.c", "status Ready", "ended"}));
}

TEST_F(Tree, InvalidFileNamesEndAtOnce) {
    // Each invalid name ends with the single event "invalid", with no status before it.
    for (const char* fileNames : {".", "..", "a/"}) {
        RecordingReport report;
        std::atomic<bool> stop{false};
        EXPECT_EQ(runSearch({fileNames, "", root, {}}, report, stop), SearchEnd::Invalid);
        EXPECT_EQ(report.events(), Names{"invalid"}) << fileNames;
    }
}

TEST_F(Tree, AFullListEndsTheSearch) {
    RecordingReport report;
    // With capacity 1, m.c is accepted and z.c refused, which stops the search. "Process aborted"
    // is the status just before ended.
    report.capacity = 1;
    std::atomic<bool> stop{false};
    EXPECT_EQ(runSearch({"*.c", "", root, {false, true, true}}, report, stop, 2),
              SearchEnd::Stopped);
    EXPECT_EQ(report.foundUnder(root), (Names{"m.c", "z.c"})); // the second found no room
    EXPECT_EQ(report.events().back(), "ended");
    EXPECT_EQ(report.events()[report.events().size() - 2], "status Process aborted");
}

TEST_F(Tree, SymbolicLinkLoopsAreWalkedOnce) {
    // up leads from a/deep back to a, and loop leads from b to the root, yet no path is listed
    // twice. link.c, a link to a file, is listed and sorts first, while dangling.c leads nowhere
    // and is left out.
    ASSERT_EQ(::symlink("..", (root + "/a/deep/up").c_str()), 0);
    ASSERT_EQ(::symlink(root.c_str(), (root + "/b/loop").c_str()), 0);
    ASSERT_EQ(::symlink("z.c", (root + "/link.c").c_str()), 0);
    ASSERT_EQ(::symlink("missing", (root + "/dangling.c").c_str()), 0);
    EXPECT_EQ(search("*.c", "", {false, true, true}),
              (Names{"link.c", "m.c", "z.c", "a/one.c", "a/deep/two.c", "b/three.c"}));
}

TEST_F(Tree, FifosSocketsAndDevicesAreNeverOpened) {
    // pipe.c is a FIFO and zero.c leads to a device, so opening either could block or never end.
    // With a text nothing is found. With an empty text, which lists every matching file, only the
    // two regular files appear.
    ASSERT_EQ(::mkfifo((root + "/pipe.c").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", (root + "/zero.c").c_str()), 0);
    ASSERT_EQ(::symlink("pipe.c", (root + "/pipelink.c").c_str()), 0);
    EXPECT_EQ(search("*.c", "x", {false, false, true}), Names{});
    EXPECT_EQ(search("*.c", "", {false, false, true}), (Names{"m.c", "z.c"}));
}

TEST_F(Tree, EmptyAndLargeFiles) {
    // The empty file never holds the text. big.c is 3 MiB of x ending in tail, and the text at its
    // very end is found whether case is matched or not.
    put("empty.c", "");
    std::string big(3 * 1024 * 1024, 'x');
    big += "tail";
    put("big.c", big);
    EXPECT_EQ(search("*.c", "tail", {true, false, true}), Names{"big.c"});
    EXPECT_EQ(search("*.c", "xtai", {false, false, true}), Names{"big.c"});
}

// Runs `body` as an ordinary user: root may read and write everything, so the permission rules
// are tried in a child that gave its rights up. The child's exit code answers.
int asOrdinaryUser(const std::function<int()>& body) {
    // For a user other than root, the body runs in this process.
    if (::geteuid() != 0) return body();
    pid_t child = ::fork();
    if (child == 0) {
        // setgid has to come before setuid, since a process that has given up root can no longer
        // change its group. Exit code 99 tells that giving up the rights failed, and _exit skips
        // the parent's exit handlers in the child.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // 98 stands for a child that did not exit normally, such as one ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST_F(Tree, ReadOnlyFilesAndUnreadableFoldersAsAnOrdinaryUserSeesThem) {
    // The test's private folders may be passed through; in the tree everything is writable for
    // everyone, then: one read-only file, one read-only folder, one folder nobody may read.
    if (const char* tmp = std::getenv("TMP")) {
        std::string privateTmp = tmp;
        ::chmod(privateTmp.c_str(), 0711);
        ::chmod(privateTmp.substr(0, privateTmp.rfind('/')).c_str(), 0711);
    }
    ::chmod(dir.path().c_str(), 0755);
    // Folders get 0777 and files 0666 first, so only the three changes after them make anything
    // read-only or unreadable.
    for (const char* d : {"", "/a", "/b", "/a/deep"})
        ::chmod((root + d).c_str(), 0777);
    for (const char* f : {"/z.c", "/m.c", "/m.h", "/a/one.c", "/a/deep/two.c", "/b/three.c"})
        ::chmod((root + f).c_str(), 0666);
    ::chmod((root + "/m.c").c_str(), 0444);
    ::chmod((root + "/b").c_str(), 0555);
    ::chmod((root + "/a/deep").c_str(), 0000);
    std::string here = root;
    int code = asOrdinaryUser([here] {
        if (::access(here.c_str(), X_OK) != 0) return 97; // the test folder is out of reach
        auto run = [&](bool includeReadOnly) {
            RecordingReport report;
            std::atomic<bool> stop{false};
            if (runSearch({"*.c", "", here, {false, true, includeReadOnly}}, report, stop, 2) !=
                SearchEnd::Completed)
                return Names{"not completed"};
            return report.foundUnder(here);
        };
        // Without read-only files, m.c and b/three.c, a file in the read-only folder, are left
        // out. a/deep cannot be read at all, yet the search completes. With read-only files, m.c
        // and b/three.c join, and two.c never appears.
        if (run(false) != Names{"z.c", "a/one.c"}) return 1;
        if (run(true) != Names{"m.c", "z.c", "a/one.c", "b/three.c"}) return 2;
        return 0;
    });
    ::chmod((root + "/a/deep").c_str(), 0755);
    // 97 means the child could not even enter the root, so nothing was learned.
    if (code == 97) GTEST_SKIP() << "the temporary folder is not reachable for an ordinary user";
    EXPECT_EQ(code, 0);
}

TEST_F(Tree, StopEndsARunningSearchAndWaitsForIt) {
    // Enough folders that the search is still walking when it is stopped.
    for (int i = 0; i < 300; ++i) {
        std::string d = "many" + std::to_string(i);
        ::mkdir((root + "/" + d).c_str(), 0755);
        for (int j = 0; j < 20; ++j)
            put(d + "/f" + std::to_string(j) + ".c", std::string(4000, 'q'));
    }
    RecordingReport report;
    FileSearch search;
    // start runs the search in the background and refuses a second one while the first is running.
    ASSERT_TRUE(search.start({"*.c", "needle", root, {false, true, true}}, report, 2));
    EXPECT_FALSE(search.start({"*.c", "needle", root, {}}, report)); // one at a time
    // stop waits for the search: once it returns, running() is false and "ended" is the last
    // event.
    search.stop();
    EXPECT_FALSE(search.running());
    Names events = report.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "ended");
    // The search may have finished before the stop, so the aborted status is checked only when it
    // ended as stopped.
    if (search.lastEnd() == SearchEnd::Stopped) {
        EXPECT_EQ(events[events.size() - 2], "status Process aborted");
    }

    // Stopped for certain while it walks (its first status line stops it): it ends as stopped,
    // with "Process aborted" last, long before the 6,000 files.
    struct StopAtFirstStatus : RecordingReport {
        std::atomic<bool> stop{false};
        void status(const std::string& text) override {
            RecordingReport::status(text);
            stop = true;
        }
    } stopping;
    EXPECT_EQ(runSearch({"*.c", "needle", root, {false, true, true}}, stopping, stopping.stop, 2),
              SearchEnd::Stopped);
    const Names stopped = stopping.events();
    ASSERT_GE(stopped.size(), 2u);
    EXPECT_EQ(stopped.back(), "ended");
    EXPECT_EQ(stopped[stopped.size() - 2], "status Process aborted");
    EXPECT_LT(stopped.size(), 100u);

    // A finished search can be followed by the next one.
    RecordingReport second;
    // The plain name z.c finds the one file holding "find", and this search records into its own
    // report.
    ASSERT_TRUE(search.start({"z.c", "find", root, {}}, second));
    ASSERT_TRUE(second.waitEnded());
    search.stop();
    EXPECT_EQ(second.foundUnder(root), Names{"z.c"});
}

} // namespace
} // namespace quillet::search

// anvil's window program ended by a signal, as a user's session ends it: SIGTERM, SIGINT and
// SIGHUP close it as the user's close would, and nothing it made is left behind.
#include "temp_dir.h"
#include "wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Waits up to a minute for `done`; a program that never gets there fails the test, it does not
// hang the suite.
bool waitFor(const std::function<bool()>& done) {
    return testing_support::waitUntil(done, std::chrono::seconds(60));
}

// The shared memory objects process `pid` has mapped (the build plug-in's exchange block).
std::vector<std::string> sharedObjectsOf(pid_t pid) {
    std::vector<std::string> found;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);)
        if (std::size_t at = line.find("/dev/shm/westholm."); at != std::string::npos)
            found.push_back(line.substr(at));
    return found;
}

// Whether process `pid` has child processes (a run's shell).
bool hasChildren(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::vector<std::string> ids;
    if (DIR* d = ::opendir(tasks.c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ids.push_back(e->d_name);
        ::closedir(d);
    }
    for (const std::string& id : ids) {
        std::ifstream children(tasks + "/" + id + "/children");
        std::string first;
        if (children >> first) return true;
    }
    return false;
}

pid_t startWindow(const testing_support::TempDir& dir, const std::vector<std::string>& argv) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// With the build plug-in loaded (its socket, its exchange block) and the command file written:
// during a run, and once a failed build's commands have ended. Nothing outside the program shows
// when the window's own work after them has ended (the end of the pass, the plug-in's list
// window opening and the files pass it asks for), so that signal may still stop some of it:
// the exit status is then 255, else 0. The signal with the list surely showing is
// PluginWindow.AnExitSignalWithTheListShowingRemovesEverything, in the window's own tests.
TEST(AnvilWindowProgram, AnExitSignalEndsItWithEverythingItMadeRemoved) {
    struct Case {
        int signal;
        const char* commands; // the run's; it touches "ran" when it has come that far
        std::set<int> exitCodes; // 255 when the close stopped work of the window's
        bool idle;               // signalled once the run's commands have ended
    };
    const Case cases[] = {
        {SIGTERM, "@touch ran; sleep 30", {255}, false},
        {SIGINT, "@touch ran; sleep 30", {255}, false},
        {SIGHUP, "cc -c broken.c; touch ran", {0, 255}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        testing_support::TempDir dir;
        dir.write("broken.c", "int main(void) { return 0 }\n");
        dir.write("p.mak", std::string("^defCompiler(cc);\n^out{ \"") + c.commands + "\"\n}\n");
        pid_t pid = startWindow(dir, {ANVIL_WINDOW_PROGRAM, "-E", "anvbuild", "-R", "p.mak"});
        ASSERT_GT(pid, 0);
        char name[64];
        std::snprintf(name, sizeof name, "/ANVK%04x.sh", static_cast<unsigned>(pid));
        const std::string commandFile = std::string(std::getenv("TMP")) + name;
        const std::string socket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/westholm/win-" +
                                   std::to_string(static_cast<unsigned>(pid) * 16 + 1);
        std::vector<std::string> blocks;
        bool ready = waitFor([&] {
            blocks = sharedObjectsOf(pid);
            return exists(dir.file("ran")) && !blocks.empty();
        });
        EXPECT_TRUE(ready);
        EXPECT_TRUE(exists(commandFile));
        EXPECT_TRUE(exists(socket));
        if (c.idle) {
            EXPECT_TRUE(waitFor([&] { return !hasChildren(pid); }));
        }

        ::kill(pid, c.signal);
        int status = 0;
        bool ended = waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        ASSERT_TRUE(ended) << "one signal ends it";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by itself, not by the signal";
        EXPECT_EQ(c.exitCodes.count(WEXITSTATUS(status)), 1u) << WEXITSTATUS(status);
        EXPECT_FALSE(exists(commandFile));
        EXPECT_FALSE(exists(socket));
        for (const std::string& block : blocks)
            EXPECT_FALSE(exists(block)) << block;
    }
}

} // namespace

// anvil's window program ended by a signal, as a user's session ends it: SIGTERM, SIGINT and
// SIGHUP close it as the user's close would, and nothing it made is left behind.
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Waits up to a minute for `done`; a program that never gets there fails the test, it does not
// hang the suite.
template <typename Done>
bool waitFor(Done done) {
    for (auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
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
// during a run, and after a failed build (idle, its list window open or opening).
TEST(AnvilWindowProgram, AnExitSignalEndsItWithEverythingItMadeRemoved) {
    struct Case {
        int signal;
        const char* commands; // the run's; it touches "ran" when it has come that far
        int exitCode;         // 255 when the close stopped a run
        bool idle;            // signalled once the run has ended and its list window opened
    };
    const Case cases[] = {
        {SIGTERM, "@touch ran; sleep 30", 255, false},
        {SIGINT, "@touch ran; sleep 30", 255, false},
        {SIGHUP, "cc -c broken.c; touch ran", 0, true},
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
            // The list window opens once the end of the run has reached the plug-in's thread;
            // a moment lets it show (a signal that comes earlier must work all the same).
            std::this_thread::sleep_for(std::chrono::seconds(1));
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
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        EXPECT_FALSE(exists(commandFile));
        EXPECT_FALSE(exists(socket));
        for (const std::string& block : blocks)
            EXPECT_FALSE(exists(block)) << block;
    }
}

} // namespace

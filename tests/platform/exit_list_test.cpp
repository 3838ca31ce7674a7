// Exit lists: order, once only, removal, normal exit and signals through the self-pipe.
#include "platform/exit_list.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing_support::readFile;
using testing_support::TempDir;

// The temporary stream is opened, written and closed in one statement, so the text is in the file
// before a later _exit, which flushes nothing.
void append(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::app) << text;
}

// Runs `body` in a child process and returns its exit status (-1 when it was killed).
template <class Body> int inChild(Body body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        // _exit skips atexit handlers and destructors. A body that returns instead of ending the
        // process therefore shows up as status 99.
        body();
        ::_exit(99);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status, so it is reported as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// b is removed before the run and never runs. d, added by c while the list is running, still runs
// after c. A second run adds nothing because each routine runs only once.
TEST(ExitList, RunsInOrderOnceAndHonoursRemoval) {
    std::string order;
    platform::addExitRoutine([&] { order += "a"; });
    int b = platform::addExitRoutine([&] { order += "b"; });
    platform::addExitRoutine([&] {
        order += "c";
        platform::addExitRoutine([&] { order += "d"; }); // added while the list runs
    });
    EXPECT_NE(b, 0);
    EXPECT_TRUE(platform::removeExitRoutine(b));
    EXPECT_FALSE(platform::removeExitRoutine(b));
    platform::runExitList();
    EXPECT_EQ(order, "acd");
    platform::runExitList();
    EXPECT_EQ(order, "acd");
}

// In the child, std::exit after installExitHandling runs the routines in the order they were
// added.
TEST(ExitList, RunsAtNormalExit) {
    TempDir dir;
    std::string log = dir.file("log");
    int status = inChild([&] {
        platform::installExitHandling();
        platform::addExitRoutine([&] { append(log, "first "); });
        platform::addExitRoutine([&] { append(log, "second"); });
        std::exit(0);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(log), "first second");
}

// For each signal, the handler may only record it. The log stays empty right after raise, the
// signal fd becomes readable, takeExitSignal gives the signal once and then 0, and the routine
// runs only when the program calls runExitList.
TEST(ExitList, SignalsReachTheEventLoopNotTheHandler) {
    TempDir dir;
    std::string log = dir.file("log");
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    for (int sig : signals) {
        SCOPED_TRACE(sig);
        std::remove(log.c_str());
        int status = inChild([&] {
            platform::installExitHandling();
            platform::addExitRoutine([&] { append(log, "cleaned"); });
            ::raise(sig);
            // Exit codes 3 to 7 each name the step that failed, since only the status reaches the
            // parent.
            if (!readFile(log).empty()) ::_exit(3); // ran inside the handler
            struct pollfd p = {platform::exitSignalFd(), POLLIN, 0};
            if (::poll(&p, 1, 5000) != 1) ::_exit(4);
            if (platform::takeExitSignal() != sig) ::_exit(5);
            if (platform::takeExitSignal() != 0) ::_exit(6);
            platform::runExitList();
            ::_exit(readFile(log) == "cleaned" ? 0 : 7);
        });
        EXPECT_EQ(status, 0);
    }
}

// A second SIGTERM before the first is taken must kill the process, so the status is -1 rather
// than 0.
TEST(ExitList, SecondSignalEndsAProgramThatStoppedListening) {
    int status = inChild([] {
        platform::installExitHandling();
        ::raise(SIGTERM);
        ::raise(SIGTERM);
        ::_exit(0);
    });
    EXPECT_EQ(status, -1);
}

} // namespace

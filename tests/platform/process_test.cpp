// Child sessions: captured streams, exit codes, stopping, and a capture that a grandchild cannot
// hang.
#include "platform/process.h"

#include "temp_dir.h"
#include "wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

using platform::Capture;
using platform::Session;
using platform::SessionRequest;

// exitCode stays -1 until a capture has run.
struct ShellRun {
    int exitCode = -1;
    std::string output;
};

// EXPECT is used instead of ASSERT because gtest's ASSERT macros need a function that returns
// void. Each chunk given to the callback is appended in arrival order, and capture returns the
// exit code.
ShellRun runShell(const std::string& command, Capture capture = Capture::Both,
                  const std::string& workDir = {}) {
    SessionRequest request = platform::shellCommand(command, capture);
    request.workDir = workDir;
    Session session;
    EXPECT_EQ(session.start(request), platform::rc::NoError);
    ShellRun run;
    run.exitCode = session.capture([&](std::string_view text) { run.output.append(text); });
    return run;
}

TEST(Session, CapturesTheSelectedStreams) {
    const char* command = "echo out; echo err >&2; exit 3";
    const struct {
        Capture capture;
        const char* output;
    } cases[] = {
        {Capture::Both, "out\nerr\n"},
        {Capture::Stdout, "out\n"},
        {Capture::Stderr, "err\n"},
        {Capture::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.capture));
        ShellRun run = runShell(command, c.capture);
        // The exit code is 3 whatever is captured, Capture::None included.
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_EQ(run.output, c.output);
    }
}

// The descriptors a child may get besides 0, 1 and 2: those the test program itself inherited
// without close-on-exec (a test runner may pass some on).
std::set<std::string> inheritedDescriptors() {
    std::set<std::string> fds = {"0", "1", "2"};
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::string name = entry.path().filename().string();
        int fd = std::stoi(name);
        int flags = ::fcntl(fd, F_GETFD);
        // Descriptors 0 to 2 are already in the set. A negative flags value means the descriptor
        // closed before fcntl saw it, so it is skipped.
        if (fd > 2 && flags >= 0 && !(flags & FD_CLOEXEC)) fds.insert(name);
    }
    return fds;
}

TEST(Session, RunsInItsFolderWithNoInputAndOnlyTheStandardStreams) {
    testing_support::TempDir dir;
    // pwd gives the first line. cat on an empty input prints nothing and echo ends that empty
    // line. ls then lists the shell's own descriptors one per line.
    ShellRun run = runShell("pwd; cat; echo; ls /proc/$$/fd", Capture::Both, dir.path());
    EXPECT_EQ(run.exitCode, 0);
    char real[4096];
    ASSERT_TRUE(::realpath(dir.path().c_str(), real));
    std::istringstream lines(run.output);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, real);
    std::getline(lines, line);
    EXPECT_EQ(line, ""); // cat read nothing: its input is /dev/null
    std::set<std::string> childFds;
    while (std::getline(lines, line))
        childFds.insert(line);
    EXPECT_EQ(childFds, inheritedDescriptors()); // the capture pipe's read end is not among them
}

TEST(Session, KilledChildGivesSignalStatus) {
    ShellRun run = runShell("kill -9 $$");
    // The shell kills itself with kill -9, giving 128 + 9 = 137.
    EXPECT_EQ(run.exitCode, 128 + SIGKILL);
}

TEST(Session, MissingProgramFailsToStart) {
    Session session;
    SessionRequest request;
    request.argv = {"/nonexistent/program"};
    // The failure shows up in start itself, and no child is recorded.
    EXPECT_EQ(session.start(request), platform::rc::FileNotFound);
    EXPECT_FALSE(session.started());
}

// The background sleep inherits the shell's output, yet capture still has to return once the shell
// exits, within the three seconds the check allows.
TEST(Session, BackgroundGrandchildDoesNotHangTheCapture) {
    Session session;
    ASSERT_EQ(session.start(platform::shellCommand("sleep 20 & echo done")), 0u);
    // pid() also serves as the process group id, which the signal to -group below relies on.
    pid_t group = session.pid();
    std::string output;
    auto begin = std::chrono::steady_clock::now();
    int code = session.capture([&](std::string_view t) { output.append(t); });
    auto took = std::chrono::steady_clock::now() - begin;
    ::kill(-group, SIGKILL); // the sleeper still holds the group id
    EXPECT_EQ(code, 0);
    EXPECT_EQ(output, "done\n");
    EXPECT_LT(took, std::chrono::seconds(3));
}

TEST(Session, StopRequestEndsTheWholeGroup) {
    Session session;
    ASSERT_EQ(session.start(platform::shellCommand("echo started; sleep 30; echo never")), 0u);
    std::atomic<bool> stop{false};
    std::string output;
    int code = session.capture(
        [&](std::string_view t) {
            output.append(t);
            // Setting the flag on the first output asks capture to stop. The group then ends by
            // SIGTERM (128 + 15 = 143) before "never" is printed.
            stop = true;
        },
        &stop);
    EXPECT_EQ(output, "started\n");
    EXPECT_EQ(code, 128 + SIGTERM);
}

TEST(Session, ChildIgnoringTermIsKilled) {
    Session session;
    ASSERT_EQ(session.start(platform::shellCommand("trap '' TERM; echo ready; sleep 30")), 0u);
    std::atomic<bool> stop{false};
    // The shell ignores TERM, so stopping must go on to SIGKILL, giving 128 + 9 = 137.
    int code = session.capture([&](std::string_view) { stop = true; }, &stop);
    EXPECT_EQ(code, 128 + SIGKILL);
}

TEST(Session, DestructorStopsARunningChild) {
    pid_t pid;
    {
        Session session;
        ASSERT_EQ(session.start(platform::shellCommand("sleep 30")), 0u);
        pid = session.pid();
    }
    // Signal 0 only checks existence, and an unreaped child would still answer it, so this fails
    // only once the child has ended and been reaped.
    EXPECT_NE(::kill(pid, 0), 0); // reaped and gone
}

TEST(Session, DetachedProgramRunsOnItsOwn) {
    testing_support::TempDir dir;
    std::string marker = dir.file("marker");
    ASSERT_EQ(platform::startDetached({"touch", marker}), 0u);
    // The marker is polled for, since nothing here waits for the detached child.
    EXPECT_TRUE(testing_support::waitUntil([&] { return testing_support::fileExists(marker); }));
    // An unknown program is reported as FileNotFound by startDetached itself.
    EXPECT_EQ(platform::startDetached({"no-such-program-here"}), platform::rc::FileNotFound);
}

} // namespace

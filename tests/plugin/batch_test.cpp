// The plug-in in anvil -B as a user runs it: hostile header names never reach a command, and the
// message listing after a run lists every message and ends at once on a signal.
#include "run_program.h"
#include "temp_dir.h"
#include "wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing_support::ProgramResult;
using testing_support::TempDir;

ProgramResult anvil(std::vector<std::string> args, const std::string& folder) {
    args.insert(args.begin(), {ANVIL_PROGRAM, "-B", "-E", "anvbuild"});
    return testing_support::runProgram(args, {}, folder);
}

// A header whose name would run a command inside the single quotes a user puts around $[all]
// is refused and reported, in a serial make and in a parallel one.
TEST(AnvbuildBatch, AHostileHeaderNameNeverReachesACommand) {
    TempDir dir;
    const std::string header = "q'&touch PWN&'.h";
    dir.write(header, "/* x */\n");
    dir.write("a.c", "#include \"" + header + "\"\n#include \"ok.h\"\n");
    dir.write("ok.h", "/* ok */\n");
    dir.write("p.mak", "^build(out,\n echo '$[all]'\n , 1){ a.c; }\n");
    for (const char* jobs : {"-J1", "-J4"}) {
        SCOPED_TRACE(jobs);
        ProgramResult r = anvil({jobs, "-R", "p.mak"}, dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_FALSE(testing_support::fileExists(dir.file("PWN")));
        EXPECT_EQ(r.out, "echo 'a.c ok.h'\na.c ok.h\n") << r.err;
        EXPECT_NE(r.err.find("Warning - KEDGE include name refused-> \"" + header + "\" in " +
                             dir.file("a.c") + "\n"),
                  std::string::npos)
            << r.err;
    }
}

// A project whose one command prints `count` messages, one for each file, the files in
// descending order.
void writeMessageProject(const TempDir& dir, int count) {
    std::string messages;
    for (int i = count - 1; i >= 0; --i)
        messages += "f" + std::to_string(1000000 + i) + ".c:1:1: error: x\n";
    dir.write("msgs.txt", messages);
    dir.write("p.mak", "^out{ cat msgs.txt\n}\n");
}

std::vector<std::string> listedAfterTheRun(const std::string& err) {
    std::vector<std::string> lines;
    std::size_t at = err.find("END *****");
    if (at == std::string::npos) return lines;
    at = err.find('\n', at);
    while (at != std::string::npos && at + 1 < err.size()) {
        std::size_t end = err.find('\n', at + 1);
        if (end == std::string::npos) break;
        std::string line = err.substr(at + 1, end - at - 1);
        if (line.find(": error: x") != std::string::npos) lines.push_back(line);
        at = end;
    }
    return lines;
}

constexpr int kManyMessages = 100000;

// 100,000 messages, one for each file: each is listed once, in the order of the files.
TEST(AnvbuildBatch, ManyMessagesAreListedOnceEachInFileOrder) {
    TempDir dir;
    writeMessageProject(dir, kManyMessages);
    ProgramResult r = anvil({"-R", "p.mak"}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.substr(0, 2000);
    std::vector<std::string> listed = listedAfterTheRun(r.err);
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(kManyMessages));
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    EXPECT_EQ(listed.front(), "f1000000.c:1:1: error: x");
    EXPECT_EQ(r.err.find("Listbox Out of Memory"), std::string::npos);
}

// Runs anvil on the message project with standard error on a pipe that this test stops
// reading once the listing has begun, so the listing is held up in the middle; then sends
// `signal`, reads on, and waits for the end. Returns the exit status and standard error.
ProgramResult signalDuringTheListing(const TempDir& dir, int signal) {
    ProgramResult result;
    int errPipe[2];
    if (::pipe2(errPipe, O_CLOEXEC) != 0) return result;
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(errPipe[1], 2);
        if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
        ::execl(ANVIL_PROGRAM, ANVIL_PROGRAM, "-B", "-E", "anvbuild", "-R", "p.mak", nullptr);
        ::_exit(127);
    }
    ::close(errPipe[1]);
    auto readSome = [&](int timeoutMs) {
        pollfd in{errPipe[0], POLLIN, 0};
        if (::poll(&in, 1, timeoutMs) <= 0) return false;
        char buffer[65536];
        ssize_t n = ::read(errPipe[0], buffer, sizeof buffer);
        if (n <= 0) return false;
        result.err.append(buffer, static_cast<std::size_t>(n));
        return true;
    };
    // Read until the first listed message is there, then stop reading.
    testing_support::waitUntil(
        [&] {
            readSome(10);
            return listedAfterTheRun(result.err).size() > 0;
        },
        std::chrono::seconds(60));
    ::kill(pid, signal);
    while (readSome(60000)) {
    }
    ::close(errPipe[0]);
    EXPECT_TRUE(testing_support::waitProcessGone(pid, std::chrono::seconds(60)));
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// SIGINT and SIGTERM each end the listing where it is: the program ends, as interrupted. (That
// the listing stops at its next piece once the host is told to stop is shown by
// PluginThread.TheHostsAbortEndsThePrintedListAtItsNextPiece.)
TEST(AnvbuildBatch, ASignalEndsTheListing) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        writeMessageProject(dir, kManyMessages);
        ProgramResult r = signalDuringTheListing(dir, signal);
        EXPECT_EQ(r.exitCode, 255) << r.err.substr(0, 2000);
        EXPECT_NE(r.err.find("Interrupt-> user pressed ESC"), std::string::npos);
        EXPECT_GT(listedAfterTheRun(r.err).size(), 0u);
    }
}

} // namespace

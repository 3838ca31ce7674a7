// The built anvil with -J: the example project built by parallel jobs, statuses, interruption,
// and the same project compiled through a distcc daemon on this machine.
#include "run_program.h"
#include "temp_dir.h"
#include "wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing_support::ProgramResult;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::TempDir;

const std::string kHello = std::string(EXAMPLES_FOLDER) + "/hello/hello.mak";

ProgramResult anvil(std::vector<std::string> args, const std::string& workDir,
                    std::vector<std::string> environment = {}) {
    args.insert(args.begin(), ANVIL_PROGRAM);
    if (!environment.empty()) {
        environment.insert(environment.begin(), "/usr/bin/env");
        args.insert(args.begin(), environment.begin(), environment.end());
    }
    return runProgram(args, {}, workDir);
}

std::size_t countOf(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The example builds with two jobs as it does with one: a program that runs; a second make
// finds everything up to date.
TEST(AnvilJobs, TheExampleBuildsAndASecondMakeMakesNothing) {
    TempDir dir;
    ProgramResult first = anvil({"-B", "-R", "-J2", kHello}, dir.path());
    ASSERT_EQ(first.exitCode, 0) << first.err << first.out;
    EXPECT_EQ(countOf(first.out, " -c '"), 3u) << first.out;
    EXPECT_EQ(countOf(first.err, "Running     -> " + dir.path() + "/release/"), 4u) << first.err;
    ProgramResult hello = runProgram({dir.file("release/hello"), "two words"});
    EXPECT_EQ(hello.exitCode, 0);
    EXPECT_NE(hello.out.find("\"two words\" has 2 words."), std::string::npos) << hello.out;

    ProgramResult second = anvil({"-B", "-R", "-J2", kHello}, dir.path());
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out.find(" -c '"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("hello is up to date in"), std::string::npos) << second.out;
}

// The exit status is the failing job's; a job after the failure never starts.
TEST(AnvilJobs, AFailingJobGivesItsStatus) {
    TempDir dir;
    dir.write("p.mak", "^make(a, exit 5\n, 1){}\n^out{ echo never\n}\n");
    ProgramResult r = anvil({"-B", "-R", "-J3", "p.mak"}, dir.path());
    EXPECT_EQ(r.exitCode, 5) << r.err;
    EXPECT_EQ(r.out, "exit 5\n");
    EXPECT_NE(r.err.find("END *****   -> exit(5)"), std::string::npos) << r.err;
}

// SIGINT stops every running job with all it started, as Esc does.
TEST(AnvilJobs, SigintStopsEveryRunningJob) {
    TempDir dir;
    dir.write("p.mak", "^make(a, sleep 60 &\n \"echo $! > a.pid\"\n wait\n, 1){}\n"
                       "^make(b, i=0\n \"while [ ! -s a.pid ] && [ $i -lt 400 ]\"\n"
                       " do sleep 0.05\n \"i=$((i+1))\"\n done\n @echo started\n, 1){}\n");
    ProgramResult r = testing_support::interruptWhenSeen(
        {ANVIL_PROGRAM, "-B", "-R", "-J2", "p.mak"}, dir.path(), "started\n");
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_NE(r.err.find("Interrupt-> user pressed ESC\n"), std::string::npos) << r.err;
    const pid_t pid = testing_support::pidInFile(dir.file("a.pid"));
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(testing_support::waitProcessGone(pid)) << "the job's child is still there";
}

// The build plug-in's ^build makes jobs as ^make does; its message list after the run holds
// every job's messages (it reads them from the Results, where the jobs' outputs stand whole).
TEST(AnvilJobs, TheBuildPluginListsTheMessagesOfEveryJob) {
    TempDir dir;
    dir.write("a.c", "int a(void) { return x1; }\n");
    dir.write("b.c", "#include \"b.h\"\nint b(void) { return y2; }\n");
    dir.write("b.h", "/* b */\n");
    dir.write("c.c", "int c(void) { return 0; }\n");
    dir.write("p.mak", "^build(a.o, cc -c a.c -o a.o\n, 0){ a.c; }\n"
                       "^build(b.o, cc -c b.c -o b.o\n, 0){ b.c; }\n"
                       "^build(c.o, cc -c c.c -o c.o\n, 0){ c.c; }\n");
    ProgramResult r = anvil({"-B", "-E", "anvbuild", "-R", "-J3", "p.mak"}, dir.path());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    std::size_t end = r.err.find("END *****   -> exit(1)");
    ASSERT_NE(end, std::string::npos) << r.err;
    const std::string list = r.err.substr(end);
    for (const char* message : {"a.c:1:22: error", "b.c:2:22: error"}) {
        EXPECT_NE(r.out.find(message), std::string::npos) << r.out;
        EXPECT_NE(list.find(message), std::string::npos) << list;
    }
}

// A distcc daemon on 127.0.0.1 (and nowhere else), on a free port, for the life of the test.
class DistccDaemon {
public:
    explicit DistccDaemon(const std::string& folder) : log_(folder + "/distccd.log") {
        port_ = freePort();
        if (port_ == 0) return;
        // The log is the daemon's standard error, opened here: a daemon started by root runs
        // as another user, who may not open files in the test's private folder, nor use it as
        // its temporary folder.
        int logFd = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (logFd < 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            ::dup2(logFd, 2);
            ::setenv("TMPDIR", "/tmp", 1);
            std::string port = std::to_string(port_);
            ::execlp("distccd", "distccd", "--daemon", "--no-detach", "--listen", "127.0.0.1",
                     "--allow", "127.0.0.1", "--port", port.c_str(), "--jobs", "4",
                     "--log-stderr", "--log-level", "info", nullptr);
            ::_exit(127);
        }
        ::close(logFd);
        if (pid_ < 0) return;
        ::setpgid(pid_, pid_);
        // Listening once a connection is taken; the daemon may also end at once (not there).
        bool ended = false;
        const bool answered = testing_support::waitUntil([&] {
            int status = 0;
            ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
            return ended || connects();
        });
        listening_ = answered && !ended;
        if (ended) pid_ = -1;
    }
    ~DistccDaemon() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    bool listening() const { return listening_; }
    int port() const { return port_; }
    std::string log() const { return readFile(log_); }

private:
    static sockaddr_in loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    static int freePort() {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback(0);
        socklen_t size = sizeof address;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        return port;
    }
    bool connects() const {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback(port_);
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return ok;
    }

    std::string log_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool listening_ = false;
};

// The make language as it is drives distcc: the include file makes the compiler "distcc cc";
// with four jobs every compile goes through the daemon (its log shows each), and the program
// runs.
TEST(AnvilJobs, TheExampleCompilesThroughADistccDaemon) {
    if (runProgram({"/bin/sh", "-c", "command -v distccd && command -v distcc"}).exitCode != 0)
        GTEST_SKIP() << "distcc and distccd are not installed (scripts/setup.sh installs them)";
    TempDir dir;
    DistccDaemon daemon(dir.path());
    if (!daemon.listening())
        GTEST_SKIP() << "distccd could not start on 127.0.0.1: " << daemon.log();
    dir.write("distcc.mak", "^vars{ cc = distcc cc; }\n");
    std::filesystem::create_directory(dir.file("distcc-state"));
    const std::string hosts = "DISTCC_HOSTS=127.0.0.1:" + std::to_string(daemon.port()) + "/4";
    ProgramResult r = anvil({"-B", "-R", "-J4", "-I", dir.file("distcc.mak"), kHello},
                            dir.path(), {hosts, "DISTCC_DIR=" + dir.file("distcc-state"),
                                         "DISTCC_FALLBACK=0"});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(countOf(r.out, "distcc cc "), 4u) << r.out;
    std::string log = daemon.log();
    EXPECT_EQ(countOf(log, "COMPILE_OK"), 3u) << log;
    for (const char* source : {"main.c", "greet.c", "count.c"})
        EXPECT_NE(log.find(source), std::string::npos) << source << "\n" << log;
    ProgramResult hello = runProgram({dir.file("release/hello")});
    EXPECT_EQ(hello.exitCode, 0);
    EXPECT_NE(hello.out.find("\"world\" has 1 word."), std::string::npos) << hello.out;
}

} // namespace

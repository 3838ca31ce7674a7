// Runs a built program as a child process and collects its output and exit status.
#include "run_program.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// Interrupting the child once a marker has come (runProgram has none).
struct Interruption {
    // The text whose first appearance in either collected output makes run send SIGINT.
    std::string marker;
    bool sent = false;
    // Set when SIGINT goes out; from then on the patience is counted from this moment.
    Clock::time_point sentAt{};
};

// How long a watched program may stay silent, or keep running after the signal.
constexpr std::chrono::seconds kPatience{60};

// One poll loop writes the input and drains both outputs, so neither side stalls on a full pipe
// while the other waits.
ProgramResult run(const std::vector<std::string>& argv, const std::string& input,
                  const std::string& workDir, Interruption* interruption) {
    int inPipe[2], outPipe[2], errPipe[2];
    // With O_CLOEXEC the pipe ends close in the child at exec; the dup2 copies on 0, 1 and 2 do
    // not carry the flag and stay open.
    if (::pipe2(inPipe, O_CLOEXEC) || ::pipe2(outPipe, O_CLOEXEC) || ::pipe2(errPipe, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(inPipe[0], 0);
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        // A failed chdir exits with 126 and a failed exec with 127, which come back as exitCode.
        if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) ::_exit(126);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    ::signal(SIGPIPE, SIG_IGN);

    ProgramResult result;
    std::size_t written = 0;
    int inFd = inPipe[1];
    // With no input, standard input closes at once, so the child reads end of file straight away.
    if (input.empty()) {
        ::close(inFd);
        inFd = -1;
    }
    bool outOpen = true, errOpen = true;
    bool killed = false;
    Clock::time_point lastNews = Clock::now();
    while (outOpen || errOpen) {
        // A negative descriptor makes poll skip its entry, so closed streams and a closed standard
        // input drop out without changing the array.
        pollfd fds[3] = {{outOpen ? outPipe[0] : -1, POLLIN, 0},
                         {errOpen ? errPipe[0] : -1, POLLIN, 0},
                         {inFd, POLLOUT, 0}};
        // With an interruption, waking every 100 ms lets the patience check run while the child is
        // silent; otherwise poll waits without limit.
        const int ready = ::poll(fds, 3, interruption ? 100 : -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ready > 0) lastNews = Clock::now();
        if (interruption && !killed) {
            // Before the signal, silence counts from the last ready descriptor; after it, from the
            // signal: SIGINT at t and no end by t+60 s brings SIGKILL.
            const Clock::time_point from = interruption->sent ? interruption->sentAt : lastNews;
            if (Clock::now() - from > kPatience) {
                ::kill(pid, SIGKILL);
                killed = true;
            }
        }
        char buf[65536];
        for (int i = 0; i < 2; ++i) {
            if (!fds[i].revents) continue;
            // A hung-up pipe also sets revents; read then returns 0 and the stream is marked
            // closed.
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                (i == 0 ? outOpen : errOpen) = false;
            }
        }
        // Searching all output so far finds a marker even when it arrived split across two reads.
        if (interruption && !interruption->sent &&
            (result.out.find(interruption->marker) != std::string::npos ||
             result.err.find(interruption->marker) != std::string::npos)) {
            ::kill(pid, SIGINT);
            interruption->sent = true;
            interruption->sentAt = Clock::now();
        }
        if (inFd >= 0 && fds[2].revents) {
            ssize_t n = ::write(inFd, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            // SIGPIPE is ignored, so a child that closed its input makes write fail here instead
            // of killing this process; a failure or the last byte closes standard input.
            if (n < 0 || written == input.size()) {
                ::close(inFd);
                inFd = -1;
            }
        }
    }
    if (inFd >= 0) ::close(inFd);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal reports 128 plus its number: SIGKILL, 9, gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace

ProgramResult runProgram(const std::vector<std::string>& argv, const std::string& input,
                         const std::string& workDir) {
    return run(argv, input, workDir, nullptr);
}

ProgramResult interruptWhenSeen(const std::vector<std::string>& argv, const std::string& workDir,
                                const std::string& marker, double* secondsAfterSignal) {
    Interruption interruption{marker};
    ProgramResult result = run(argv, {}, workDir, &interruption);
    // Measured after run has reaped the child, so it covers the whole time from SIGINT to its end.
    if (secondsAfterSignal)
        *secondsAfterSignal =
            interruption.sent
                ? std::chrono::duration<double>(Clock::now() - interruption.sentAt).count()
                : -1;
    return result;
}

} // namespace testing_support

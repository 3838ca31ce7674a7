// Child sessions on posix_spawn: own process group, /dev/null input, output captured on one pipe.
#include "process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kStopGrace = std::chrono::seconds(2);  // SIGTERM, then SIGKILL after this
constexpr auto kDrainLimit = std::chrono::seconds(2); // reading after the child's end
constexpr int kPollMs = 50;                           // how often the stop flag is looked at
constexpr int kDrainPollMs = 100;                     // "data keeps coming" after the end

int exitStatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return 255;
}

// True once the child has ended, without reaping it: while it is a zombie its process group
// id cannot be given to another process, so signals to the group stay safe.
bool hasEnded(pid_t pid) {
    siginfo_t info{};
    int r;
    do {
        r = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return true; // not our child any more: nothing to wait for
    return info.si_pid == pid;
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// An executable file named by `program`, looked up on PATH when it holds no "/".
bool findsProgram(const std::string& program) {
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t colon = dirs.find(':', start);
        if (colon == std::string::npos) colon = dirs.size();
        // An empty entry is the current folder.
        std::string full = colon > start ? dirs.substr(start, colon - start) : std::string(".");
        full.append("/").append(program);
        struct stat st {};
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(full.c_str(), X_OK) == 0)
            return true;
        start = colon + 1;
    }
    return false;
}

// Owns the spawn attribute and file action objects for one start.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Signals back to their defaults and none blocked, so the child starts clean.
    int cleanSignals(short extraFlags) {
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        int r = posix_spawnattr_setsigdefault(&attr, &all);
        if (r == 0) r = posix_spawnattr_setsigmask(&attr, &none);
        if (r == 0)
            r = posix_spawnattr_setflags(
                &attr,
                static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | extraFlags));
        return r;
    }
};

std::vector<char*> argvOf(const std::vector<std::string>& args) {
    std::vector<char*> out;
    out.reserve(args.size() + 1);
    for (const std::string& a : args)
        out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

} // namespace

Session::~Session() {
    if (pid_ > 0 && !reaped_) {
        if (!hasEnded(pid_)) stop();
        wait();
    }
    closeFd(outFd_);
}

ReturnCode Session::start(const SessionRequest& request) {
    if (pid_ > 0) return rc::Busy;
    if (request.argv.empty() || request.argv[0].empty()) return rc::InvalidParameter;

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fromErrno(errno);

    SpawnSetup setup;
    int r = setup.cleanSignals(POSIX_SPAWN_SETPGROUP);
    if (r == 0) r = posix_spawnattr_setpgroup(&setup.attr, 0);
    if (r == 0) r = posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    bool out = request.capture == Capture::Stdout || request.capture == Capture::Both;
    bool err = request.capture == Capture::Stderr || request.capture == Capture::Both;
    if (r == 0)
        r = out ? posix_spawn_file_actions_adddup2(&setup.actions, fds[1], 1)
                : posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
    if (r == 0)
        r = err ? posix_spawn_file_actions_adddup2(&setup.actions, fds[1], 2)
                : posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
    if (r == 0 && !request.workDir.empty())
        r = posix_spawn_file_actions_addchdir_np(&setup.actions, request.workDir.c_str());

    pid_t pid = -1;
    if (r == 0) {
        std::vector<char*> argv = argvOf(request.argv);
        if (request.argv[0].find('/') != std::string::npos)
            r = ::posix_spawn(&pid, argv[0], &setup.actions, &setup.attr, argv.data(), environ);
        else
            r = ::posix_spawnp(&pid, argv[0], &setup.actions, &setup.attr, argv.data(), environ);
    }
    ::close(fds[1]);
    if (r != 0) {
        ::close(fds[0]);
        return fromErrno(r);
    }
    pid_ = pid;
    outFd_ = fds[0];
    status_ = -1;
    reaped_ = false;
    return rc::NoError;
}

int Session::capture(const std::function<void(std::string_view)>& sink,
                     const std::atomic<bool>* stopRequested) {
    if (!stopRequested) return capture(sink, std::function<bool()>());
    return capture(sink, [stopRequested] { return stopRequested->load(); });
}

int Session::capture(const std::function<void(std::string_view)>& sink,
                     const std::function<bool()>& stopRequested) {
    if (pid_ <= 0) return -1;
    char buffer[4096];
    bool pipeOpen = outFd_ >= 0;
    bool ended = false;
    bool termSent = false, killSent = false;
    Clock::time_point endTime{}, termTime{};
    int idleMs = 1;

    for (;;) {
        if (!termSent && stopRequested && stopRequested()) {
            ::kill(-pid_, SIGTERM);
            termSent = true;
            termTime = Clock::now();
        }
        if (termSent && !killSent && !ended && Clock::now() - termTime >= kStopGrace) {
            ::kill(-pid_, SIGKILL);
            killSent = true;
        }
        if (!ended && hasEnded(pid_)) {
            ended = true;
            endTime = Clock::now();
        }
        if (!pipeOpen) {
            if (ended) break;
            // The pipe closes just before the child's end can be seen: look again soon, then
            // less often (parallel makes end many short sessions).
            std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
            idleMs = std::min(idleMs * 2, kPollMs);
            continue;
        }
        if (ended && Clock::now() - endTime >= kDrainLimit) break;

        pollfd pfd{outFd_, POLLIN, 0};
        int ready = ::poll(&pfd, 1, ended ? kDrainPollMs : kPollMs);
        if (ready < 0) {
            if (errno == EINTR) continue;
            pipeOpen = false;
            continue;
        }
        if (ready == 0) {
            if (ended) break; // nothing more came after the end
            continue;
        }
        ssize_t n = ::read(outFd_, buffer, sizeof buffer);
        if (n > 0) {
            sink(std::string_view(buffer, static_cast<std::size_t>(n)));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            pipeOpen = false; // every writer has closed its end
        }
    }
    closeFd(outFd_);
    // Whatever of the group outlived a stopped session goes now.
    if (termSent) ::kill(-pid_, SIGKILL);
    return wait();
}

void Session::stop() {
    if (pid_ <= 0 || reaped_) return;
    ::kill(-pid_, SIGTERM);
    auto deadline = Clock::now() + kStopGrace;
    while (!hasEnded(pid_) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(-pid_, SIGKILL);
}

int Session::wait() {
    if (pid_ <= 0) return -1;
    if (!reaped_) {
        int ws = 0;
        pid_t r;
        do {
            r = ::waitpid(pid_, &ws, 0);
        } while (r < 0 && errno == EINTR);
        status_ = r == pid_ ? exitStatusOf(ws) : 255;
        reaped_ = true;
    }
    return status_;
}

ReturnCode startDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return rc::InvalidParameter;
    if (!findsProgram(argv[0])) return rc::FileNotFound;
    // A shell in a new session starts the program in the background and ends at once, so the
    // program is nobody's child here and nothing has to wait for it. Its words travel as
    // positional parameters: nothing is split or interpreted.
    std::vector<std::string> args = {"/bin/sh", "-c", "\"$@\" &", "sh"};
    args.insert(args.end(), argv.begin(), argv.end());
    SpawnSetup setup;
    int r = setup.cleanSignals(POSIX_SPAWN_SETSID);
    if (r == 0) r = posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    if (r == 0) {
        std::vector<char*> cargv = argvOf(args);
        r = ::posix_spawn(&pid, cargv[0], &setup.actions, &setup.attr, cargv.data(), environ);
    }
    if (r != 0) return fromErrno(r);
    int ws = 0;
    while (::waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
    }
    return rc::NoError;
}

SessionRequest shellCommand(std::string command, Capture capture) {
    SessionRequest request;
    request.argv = {"/bin/sh", "-c", std::move(command)};
    request.capture = capture;
    return request;
}

} // namespace platform

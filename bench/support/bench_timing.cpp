// Timing helpers shared by the benchmark drivers.
#include "bench_timing.h"

#include "platform/process.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstdlib>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

// The vector is taken by copy, so sorting leaves the caller's figures untouched. For {5, 1, 3, 2},
// the sorted figures are {1, 2, 3, 5} and index 4 / 2 = 2 gives 3. An empty vector gives 0.
double median(std::vector<double> figures) {
    if (figures.empty()) return 0;
    std::sort(figures.begin(), figures.end());
    return figures[figures.size() / 2];
}

// The argv pointers point into `args`, so `args` must outlive the spawn. The child's whole
// environment is the single entry LC_ALL=C. posix_spawnp still looks up args[0] with this
// process's PATH.
double timeCommand(const std::vector<std::string>& args, std::string* output) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::string lcAll = "LC_ALL=C";
    char* env[] = {lcAll.data(), nullptr};

    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        // O_CLOEXEC keeps both pipe ends out of the child; only the dup2 copy on descriptor 1
        // stays open there.
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    // The clock starts before the spawn, so process start-up counts in the time.
    auto start = Clock::now();
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed here, or the read loop below would never see
    // end-of-file.
    if (output) ::close(pipeFds[1]);
    if (rc != 0) {
        if (output) ::close(pipeFds[0]);
        return -1;
    }
    if (output) {
        output->clear();
        char buf[4096];
        for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
            output->append(buf, static_cast<std::size_t>(n));
        ::close(pipeFds[0]);
    }
    int status = 0;
    // The wait is retried until it succeeds, so an interrupted wait does not leave the child
    // unreaped.
    while (::waitpid(pid, &status, 0) < 0) {
    }
    double ms = msSince(start);
    // grep -c exits with 1 when it counts nothing, which is what the find benchmark expects.
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) <= 1;
    return ok ? ms : -1;
}

double timeProcess(const std::vector<std::string>& argv, const std::string& folder,
                   std::string* output) {
    platform::SessionRequest request;
    request.argv = argv;
    request.workDir = folder;
    request.capture = output ? platform::Capture::Both : platform::Capture::None;
    auto start = Clock::now();
    platform::Session session;
    // Any failure to start ends the whole benchmark with exit status 1 rather than returning a
    // time.
    if (session.start(request) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0].c_str());
        std::exit(1);
    }
    if (output) {
        output->clear();
        session.capture([&](std::string_view t) { output->append(t); });
    } else {
        session.wait();
    }
    // The time covers start-up and either the capture or the wait.
    return msSince(start);
}

// `ms` must hold at least one figure, since the result of min_element is dereferenced.
Timing summarise(const std::vector<double>& ms) {
    return {*std::min_element(ms.begin(), ms.end()), bench::median(ms)};
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The temporary stream truncates the file, then flushes and closes at the end of the
    // statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string privateFolder() {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "quillet-bench-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so `pattern` now holds the folder's real name.
    if (!::mkdtemp(pattern.data())) return {};
    for (const char* sub : {"home", "config", "runtime", "tmp"})
        fs::create_directories(pattern + "/" + sub);
    // The runtime folder is made usable by its owner alone.
    fs::permissions(pattern + "/runtime", fs::perms::owner_all);
    ::setenv("HOME", (pattern + "/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (pattern + "/runtime").c_str(), 1);
    ::setenv("TMP", (pattern + "/tmp").c_str(), 1);
    ::setenv("LC_ALL", "C", 1);
    return pattern;
}

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

} // namespace bench

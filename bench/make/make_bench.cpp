// Times a no-op test make of one generated project with anvil's engine and with GNU make.
//
//   anvil_make_bench [targets] [dependencies] [runs]      (defaults 5000 4 7)
//
// The project has `targets` objects, each made from `dependencies` sources shared with its
// neighbours; every object is newer than its sources, so nothing is to be done. anvil loads the
// make file, runs the variables pass and a Test Make; GNU make runs with -n (and once more with
// -r, without its built-in rules). The best and median of `runs` are printed for each.
#include "bench/support/bench_timing.h"
#include "make/make_engine.h"
#include "platform/paths.h"
#include "platform/process.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using bench::Clock;
using bench::msSince;

// A window that keeps nothing but the sizes of what it was given.
class CountingWindow : public anvil::EngineWindow {
public:
    void status(std::string_view text) override { statusBytes += text.size(); }
    void clearStatus() override {}
    void results(std::string_view text) override { results_.append(text); }
    void clearResults() override { results_.clear(); }
    std::string resultsText() override { return results_; }
    int messageBox(std::string_view text, std::string_view, int) override {
        std::fprintf(stderr, "message box: %.*s\n", int(text.size()), text.data());
        return anvil::mb::IdOk;
    }
    void alarm(anvil::Alarm) override {}
    void menusChanged() override {}
    void busyChanged(bool) override {}
    void fatal(std::string_view, std::string_view text) override {
        std::fprintf(stderr, "fatal: %.*s\n", int(text.size()), text.data());
        std::exit(2);
    }
    std::size_t statusBytes = 0;
    std::string results_;
};

void touch(const std::string& path, long long seconds) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::futimens(fd, times);
    ::close(fd);
}

struct Project {
    std::string folder;
    std::string anvilFile;
    std::string gnuFile;
};

Project generate(int targets, int dependencies) {
    std::string pattern = platform::joinPath(platform::tempFolder(), "anvil-bench-XXXXXX");
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    Project p{pattern, pattern + "/project.mak", pattern + "/Makefile"};
    const long long base = 1700000000;
    std::ofstream anvil(p.anvilFile), gnu(p.gnuFile);
    gnu << "all:";
    for (int i = 0; i < targets; ++i)
        gnu << " t" << i << ".o";
    gnu << "\n\n";
    for (int i = 0; i < targets; ++i) {
        touch(p.folder + "/s" + std::to_string(i) + ".c", base);
        touch(p.folder + "/t" + std::to_string(i) + ".o", base + 100);
        anvil << "^make(t" << i << ".o, touch t" << i << ".o\n, 0){";
        gnu << "t" << i << ".o:";
        for (int d = 0; d < dependencies; ++d) {
            int s = (i + d) % targets;
            anvil << " s" << s << ".c;";
            gnu << " s" << s << ".c";
        }
        anvil << " }\n";
        gnu << "\n\ttouch $@\n";
    }
    return p;
}

struct Timing {
    double best = 0;
    double median = 0;
};

Timing summarise(const std::vector<double>& ms) {
    return {*std::min_element(ms.begin(), ms.end()), bench::median(ms)};
}

Timing timeAnvil(const Project& project, int runs, std::string& results) {
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        CountingWindow window;
        anvil::EngineConfig config;
        config.commandFile = project.folder + "/ANVK.sh";
        auto start = Clock::now();
        anvil::MakeEngine engine(window, config);
        engine.loadProject(project.anvilFile);
        engine.getvars();
        engine.make(anvil::MakeMode::Test);
        ms.push_back(msSince(start));
        results = window.results_;
    }
    return summarise(ms);
}

Timing timeGnu(const Project& project, int runs, bool noBuiltins, std::string& output) {
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        platform::SessionRequest request;
        request.argv = {"make", "-n", "-f", project.gnuFile};
        if (noBuiltins) request.argv.push_back("-r");
        request.workDir = project.folder;
        auto start = Clock::now();
        platform::Session session;
        if (session.start(request) != 0) {
            std::fprintf(stderr, "cannot start make\n");
            std::exit(1);
        }
        output.clear();
        session.capture([&](std::string_view t) { output.append(t); });
        ms.push_back(msSince(start));
    }
    return summarise(ms);
}

} // namespace

int main(int argc, char** argv) {
    int targets = argc > 1 ? std::atoi(argv[1]) : 5000;
    int dependencies = argc > 2 ? std::atoi(argv[2]) : 4;
    int runs = argc > 3 ? std::atoi(argv[3]) : 7;
    if (targets < 1 || dependencies < 1 || runs < 1) {
        std::fprintf(stderr, "usage: anvil_make_bench [targets] [dependencies] [runs]\n");
        return 87;
    }
    Project project = generate(targets, dependencies);
    std::printf("project: %d targets x %d dependencies in %s\n", targets, dependencies,
                project.folder.c_str());

    std::string anvilResults, gnuOutput, gnuPlainOutput;
    Timing anvil = timeAnvil(project, runs, anvilResults);
    Timing gnuNoRules = timeGnu(project, runs, true, gnuOutput);
    Timing gnu = timeGnu(project, runs, false, gnuPlainOutput);

    std::printf("anvil test make          best %8.2f ms  median %8.2f ms%s\n", anvil.best,
                anvil.median, anvilResults.empty() ? "" : "  (NOT up to date!)");
    std::printf("GNU make -n -r           best %8.2f ms  median %8.2f ms%s\n", gnuNoRules.best,
                gnuNoRules.median,
                gnuOutput.find("touch") == std::string::npos ? "" : "  (NOT up to date!)");
    std::printf("GNU make -n              best %8.2f ms  median %8.2f ms%s\n", gnu.best, gnu.median,
                gnuPlainOutput.find("touch") == std::string::npos ? "" : "  (NOT up to date!)");
    std::printf("ratio GNU(-r) / anvil    %.2f (median %.2f); GNU / anvil %.2f (median %.2f)\n",
                gnuNoRules.best / anvil.best, gnuNoRules.median / anvil.median,
                gnu.best / anvil.best, gnu.median / anvil.median);

    std::error_code ec;
    std::filesystem::remove_all(project.folder, ec);
    return 0;
}

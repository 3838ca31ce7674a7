// Times a no-op make of one generated project: anvil's engine in this process against GNU
// make, and then whole processes as a user runs them: anvil -B -T -R against make -q -r and
// ninja -n, and the start of each on an empty project.
//
//   anvil_make_bench [targets] [dependencies] [runs]      (defaults 5000 4 7)
//
// The project has `targets` objects, each made from `dependencies` sources shared with its
// neighbours; every object is newer than its sources, so nothing is to be done. The same
// project is written for anvil, GNU make and ninja (which builds it once first, so its log knows
// the commands). anvil's engine loads the make file, runs the variables pass and a Test Make;
// GNU make runs with -n (and once more with -r, without its built-in rules). The whole
// processes run in turn, `runs` rounds, their output thrown away. The best and median of each
// are printed, with the ratios.
#include "bench/make/bench_window.h"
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
using bench::summarise;
using bench::timeProcess;
using bench::Timing;

// A window that keeps nothing but the sizes of what it was given.
class CountingWindow : public bench::QuietWindow {
public:
    void status(std::string_view text) override { statusBytes += text.size(); }
    void results(std::string_view text) override { results_.append(text); }
    void clearResults() override { results_.clear(); }
    std::string resultsText() override { return results_; }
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
    std::string ninjaFile;
};

Project generate(int targets, int dependencies) {
    std::string pattern = platform::joinPath(platform::tempFolder(), "anvil-bench-XXXXXX");
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    Project p{pattern, pattern + "/project.mak", pattern + "/Makefile", pattern + "/build.ninja"};
    const long long base = 1700000000;
    std::ofstream anvil(p.anvilFile), gnu(p.gnuFile), ninja(p.ninjaFile);
    ninja << "rule touch\n  command = touch $out\n\n";
    gnu << "all:";
    for (int i = 0; i < targets; ++i)
        gnu << " t" << i << ".o";
    gnu << "\n\n";
    for (int i = 0; i < targets; ++i) {
        touch(p.folder + "/s" + std::to_string(i) + ".c", base);
        touch(p.folder + "/t" + std::to_string(i) + ".o", base + 100);
        anvil << "^make(t" << i << ".o, touch t" << i << ".o\n, 0){";
        gnu << "t" << i << ".o:";
        ninja << "build t" << i << ".o: touch";
        for (int d = 0; d < dependencies; ++d) {
            int s = (i + d) % targets;
            anvil << " s" << s << ".c;";
            gnu << " s" << s << ".c";
            ninja << " s" << s << ".c";
        }
        anvil << " }\n";
        gnu << "\n\ttouch $@\n";
        ninja << "\n";
    }
    return p;
}

// One whole process as a user runs it, in the project's folder, its output thrown away (or
// kept in `output`, standard output and error together). Returns the wall time in ms.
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

    // Whole processes. ninja builds the project once, so that its log knows every command.
    std::string ninjaOutput;
    timeProcess({"ninja", "-j2", "-f", project.ninjaFile}, project.folder, &ninjaOutput);
    std::string empty = project.folder + "/empty.mak";
    std::ofstream(empty).close();
    struct Contender {
        const char* label;
        std::vector<std::string> argv;
        std::vector<double> ms;
    };
    Contender processes[] = {
        {"anvil -B -T -R", {ANVIL_PROGRAM, "-B", "-T", "-R", project.anvilFile}, {}},
        {"make -q -r", {"make", "-q", "-r", "-f", project.gnuFile}, {}},
        {"ninja -n", {"ninja", "-n", "-f", project.ninjaFile}, {}},
        {"anvil -B (empty)", {ANVIL_PROGRAM, "-B", empty}, {}},
        {"make -q -r (empty)", {"make", "-q", "-r", "-f", empty}, {}},
    };
    // Each says once that nothing is to be done.
    std::string said;
    timeProcess({ANVIL_PROGRAM, "-B", "-T", "-R", project.anvilFile}, project.folder, &said);
    bool anvilIdle = said.find("...make") == std::string::npos;
    timeProcess({"ninja", "-n", "-f", project.ninjaFile}, project.folder, &said);
    bool ninjaIdle = said.find("no work to do") != std::string::npos;
    timeProcess({"make", "-q", "-r", "-f", project.gnuFile}, project.folder, &said);
    for (int r = 0; r < runs * 3; ++r)
        for (Contender& c : processes)
            c.ms.push_back(timeProcess(c.argv, project.folder));
    std::printf("\nwhole processes, %d rounds in turn:\n", runs * 3);
    Timing t[5];
    for (int i = 0; i < 5; ++i) {
        t[i] = summarise(processes[i].ms);
        std::printf("%-24s best %8.2f ms  median %8.2f ms\n", processes[i].label, t[i].best,
                    t[i].median);
    }
    std::printf("%s%s", anvilIdle ? "" : "  (anvil: NOT up to date!)\n",
                ninjaIdle ? "" : "  (ninja: NOT up to date!)\n");
    std::printf("ratio anvil / ninja -n   %.2f (median %.2f)\n", t[0].best / t[2].best,
                t[0].median / t[2].median);
    std::printf("ratio anvil / make -q -r %.2f (median %.2f)\n", t[0].best / t[1].best,
                t[0].median / t[1].median);
    std::printf("empty project: anvil -B / make -q -r %.2f (median %.2f)\n", t[3].best / t[4].best,
                t[3].median / t[4].median);

    std::error_code ec;
    std::filesystem::remove_all(project.folder, ec);
    return 0;
}

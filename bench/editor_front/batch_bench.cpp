// Times `quillet -B` as a user runs it, whole processes from start to end:
//   - the start: an empty script on an empty file (goal: within 5 ms), beside the start of
//     python3 and regina (Rexx) on an empty program;
//   - a workload: the script benchmark's one-million-pass while loop (an assignment with a
//     remainder and an increment), its result saved to a file, against the same loop in
//     python3 and in regina (goal: not slower than either).
// The programs take turns, round after round, and the best and median times are shown; the
// loop's results must agree.
//
// Usage: quillet_batch_bench [rounds] (default 21). quillet runs with HOME and the XDG folders
// in a temporary folder, so no setting of the machine's is read.
#include "bench/support/bench_timing.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using bench::summarise;
using bench::timeProcess;
using bench::Timing;

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

struct Contender {
    Contender(const char* label, std::vector<std::string> argv, std::string resultFile = {})
        : label(label), argv(std::move(argv)), resultFile(std::move(resultFile)) {}
    const char* label;
    std::vector<std::string> argv;
    std::string resultFile; // where the loop's result is saved (empty: standard output)
    std::vector<double> ms;
    std::string result;
    bool available = true;
};

// One run of a contender; the result file is emptied first, since the script saves into it.
void runOnce(Contender& c, const std::string& folder) {
    if (!c.available) return;
    if (!c.resultFile.empty()) bench::writeFile(c.resultFile, "");
    std::string output;
    c.ms.push_back(timeProcess(c.argv, folder, &output));
    c.result = trimmed(c.resultFile.empty() ? output : bench::readFile(c.resultFile));
}

void report(const std::vector<Contender>& group, const char* title) {
    std::printf("\n%s\n", title);
    const Timing ours = summarise(group.front().ms);
    for (const Contender& c : group) {
        if (!c.available) {
            std::printf("  %-30s not available\n", c.label);
            continue;
        }
        const Timing t = summarise(c.ms);
        std::printf("  %-30s best %8.2f ms  median %8.2f ms", c.label, t.best, t.median);
        if (&c != &group.front())
            std::printf("  quillet/this %.2f (median %.2f)", ours.best / t.best,
                        ours.median / t.median);
        if (!c.result.empty()) std::printf("  result %s", c.result.c_str());
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const std::string folder = bench::privateFolder();
    if (folder.empty()) return 1;

    const std::string scripts = SCRIPT_BENCH_DIR;
    bench::writeFile(folder + "/empty.scr", "");
    bench::writeFile(folder + "/empty.txt", "");
    bench::writeFile(folder + "/empty.py", "");
    bench::writeFile(folder + "/empty.rexx", "");
    // The script benchmark's loop, its result (register 1) saved as the file's text.
    bench::writeFile(folder + "/loop.scr", bench::readFile(scripts + "/loop.scr") +
                                        "ins(strf(\"%d\\n\", hp1), 1);\nfile(save, \"\");\n");
    const std::string resultFile = folder + "/result.txt";

    const bool python = bench::onPath("python3");
    const bool regina = bench::onPath("regina");
    // python3 may be a wrapper that finds the interpreter first: time the interpreter itself.
    std::string python3 = "python3";
    if (python) {
        std::string said;
        timeProcess({"python3", "-c", "import sys; print(sys.executable)"}, folder, &said);
        if (!trimmed(said).empty() && trimmed(said).find('\n') == std::string::npos)
            python3 = trimmed(said);
    }
    std::vector<Contender> start = {
        {"quillet -B (empty script)", {QUILLET_PROGRAM, "-B", "-@empty.scr", "empty.txt"}},
        {"python3 (empty program)", {python3, folder + "/empty.py"}},
        {"regina (empty program)", {"regina", folder + "/empty.rexx"}},
    };
    std::vector<Contender> loop = {
        {"quillet -B (1M-pass loop)", {QUILLET_PROGRAM, "-B", "-@loop.scr", "result.txt"},
         resultFile},
        {"python3 (1M-pass loop)", {python3, scripts + "/loop.py"}},
        {"regina (1M-pass loop)", {"regina", scripts + "/loop.rexx"}},
    };
    for (auto* group : {&start, &loop}) {
        (*group)[1].available = python;
        (*group)[2].available = regina;
    }
    // One run of each first, unmeasured: the files are in the cache afterwards.
    for (auto* group : {&start, &loop})
        for (Contender& c : *group) {
            runOnce(c, folder);
            c.ms.clear();
        }
    for (int r = 0; r < rounds; ++r)
        for (auto* group : {&start, &loop})
            for (Contender& c : *group)
                runOnce(c, folder);

    std::printf("whole processes, %d rounds in turn", rounds);
    report(start, "start (goal for quillet: within 5 ms):");
    report(loop, "workload (goal: quillet not slower than either):");
    bool agree = true;
    for (const Contender& c : loop)
        if (c.available && c.result != loop.front().result) agree = false;
    if (!agree) std::printf("  the results differ\n");
    std::error_code ec;
    fs::remove_all(folder, ec);
    return agree ? 0 : 1;
}

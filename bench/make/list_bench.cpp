// Times the build plug-in's message listing as a user meets it: anvil -B -E anvbuild runs a
// command that prints `count` compiler messages, one for each file, and the plug-in lists them
// file by file after the run. Against it, in the same rounds, the tool a user would otherwise
// pick to group such messages by file: the same command's output through `sort -s -t: -k1,1`.
// Both are whole processes with their output thrown away, at `count` and at four times that,
// so the growth shows: a linear listing keeps the time per message, and the ratio, about the
// same at both sizes.
//
//   anvbuild_list_bench [count] [runs]      (defaults 100000 5)
#include "bench/support/bench_timing.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using bench::summarise;
using bench::timeProcess;
using bench::Timing;

struct Figures {
    Timing anvil;
    Timing sort;
};

Figures timeListing(const std::string& folder, int count, int runs) {
    std::string messages;
    for (int i = count - 1; i >= 0; --i)
        messages += "src/f" + std::to_string(1000000 + i) + ".c:12:5: error: x undeclared\n";
    bench::writeFile(folder + "/msgs.txt", messages);
    bench::writeFile(folder + "/p.mak", "^out{ \"@cat msgs.txt\"\n}\n");
    const std::vector<std::string> anvil = {"/bin/sh", "-c",
                                            std::string("exec '") + ANVIL_PROGRAM +
                                                "' -B -E anvbuild -R p.mak >/dev/null 2>&1"};
    const std::vector<std::string> sort = {"/bin/sh", "-c",
                                           "cat msgs.txt | sort -s -t: -k1,1 >/dev/null 2>&1"};
    // Once first: the plug-in lists every message.
    std::string said;
    timeProcess({ANVIL_PROGRAM, "-B", "-E", "anvbuild", "-R", "p.mak"}, folder, &said);
    if (said.find("src/f1000000.c:12:5: error") == std::string::npos) {
        std::fprintf(stderr, "the plug-in listed nothing:\n%s\n", said.substr(0, 2000).c_str());
        std::exit(1);
    }
    std::vector<double> anvilMs, sortMs;
    for (int r = 0; r < runs; ++r) {
        anvilMs.push_back(timeProcess(anvil, folder));
        sortMs.push_back(timeProcess(sort, folder));
    }
    return {summarise(anvilMs), summarise(sortMs)};
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    if (count <= 0 || runs <= 0) {
        std::fprintf(stderr, "usage: anvbuild_list_bench [count] [runs]\n");
        return 2;
    }
    const std::string folder = bench::privateFolder();
    if (folder.empty()) return 1;
    std::printf("message listing, one message for each file, %d runs each in turn\n", runs);
    double perMessage[2] = {0, 0};
    for (int step = 0; step < 2; ++step) {
        const int n = step == 0 ? count : count * 4;
        Figures f = timeListing(folder, n, runs);
        perMessage[step] = f.anvil.median * 1000.0 / n;
        std::printf("%8d messages: anvil -B -E anvbuild  best %8.1f ms  median %8.1f ms"
                    "  (%.2f us a message)\n",
                    n, f.anvil.best, f.anvil.median, perMessage[step]);
        std::printf("%8d messages: cat | sort -s -t: -k1,1 best %8.1f ms  median %8.1f ms\n", n,
                    f.sort.best, f.sort.median);
        std::printf("%8d messages: ratio anvil / sort  %.2f (median %.2f)\n", n,
                    f.anvil.best / f.sort.best, f.anvil.median / f.sort.median);
    }
    std::printf("time a message at 4x / at 1x: %.2f (a linear listing stays near 1)\n",
                perMessage[1] / perMessage[0]);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}

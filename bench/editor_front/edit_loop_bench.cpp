// Times edits spread over a large file, whole processes from start to end:
//   - a script loop that replaces every "alpha" by "omega" one find, one Backspace run and one
//     insert at a time (`quillet -B`), against the same loop in vim's own script language
//     (`vim -u NONE -i NONE -es -S loop.vim`) and against `sed 's/alpha/omega/g'`
//     (goal: quillet's loop not slower than vim's);
//   - the same change made at once by vim (`%s/alpha/omega/g`) for scale.
// The yardsticks are run as whole processes only; all results must be the same file.
//
// Usage: quillet_edit_loop_bench [megabytes] (default 20). One run of each (a run takes
// seconds); quillet runs with HOME and the XDG folders in a temporary folder.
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
using bench::timeProcess;

// A C-like text of about `bytes` bytes in which three lines of five hold the word.
std::string generated(std::size_t bytes, std::size_t& words) {
    std::string text;
    text.reserve(bytes + 64);
    char line[96];
    words = 0;
    for (unsigned i = 0; text.size() < bytes; ++i) {
        const bool word = i % 5 < 3;
        words += word;
        int n = std::snprintf(line, sizeof line, "    value%u = %s + count[%u]; /* step */\n", i % 997,
                              word ? "alpha" : "beta", i);
        text.append(line, static_cast<std::size_t>(n));
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::string folder = bench::privateFolder();
    if (folder.empty()) return 1;

    std::size_t words = 0;
    const std::string text = generated(megabytes << 20, words);
    std::string expected = text;
    for (std::size_t at = 0; (at = expected.find("alpha", at)) != std::string::npos; at += 5)
        expected.replace(at, 5, "omega");
    std::printf("%zu MB, %zu occurrences of the word; whole processes, one run each\n", megabytes,
                words);

    bench::writeFile(folder + "/loop.scr", "while(find(\"alpha\", eq)) { backsp(5); ins(\"omega\", 1); }\n"
                                    "file(save, \"\");\n");
    bench::writeFile(folder + "/loop.vim", "call cursor(1,1)\n"
                                    "while search('alpha', 'W') > 0\n"
                                    "normal! 5x\n"
                                    "normal! iomega\n"
                                    "endwhile\n"
                                    "wq\n");
    struct Run {
        const char* label;
        std::vector<std::string> argv;
        std::string file;   // the file the program changes
        bool toStdout;      // the result is its output instead
        double ms = -1;
        bool same = false;
    };
    std::vector<Run> runs = {
        {"quillet -B (script loop)", {QUILLET_PROGRAM, "-B", "-@loop.scr", "q.txt"}, "q.txt", false},
        {"vim -es -S loop.vim", {"vim", "-u", "NONE", "-i", "NONE", "-es", "-S", "loop.vim", "v.txt"},
         "v.txt", false},
        {"vim -es %s/alpha/omega/g",
         {"vim", "-u", "NONE", "-i", "NONE", "-es", "-c", "%s/alpha/omega/g", "-c", "wq", "w.txt"},
         "w.txt", false},
        {"sed s/alpha/omega/g", {"sed", "s/alpha/omega/g", "s.txt"}, "s.txt", true},
    };
    const bool vim = bench::onPath("vim");
    for (Run& r : runs) {
        if (r.argv[0] == "vim" && !vim) {
            std::printf("  %-28s not available\n", r.label);
            continue;
        }
        bench::writeFile(folder + "/" + r.file, text);
        std::string output;
        r.ms = timeProcess(r.argv, folder, &output);
        const std::string result = r.toStdout ? output : bench::readFile(folder + "/" + r.file);
        r.same = result == expected;
        std::printf("  %-28s %10.1f ms  %s", r.label, r.ms, r.same ? "" : "(result differs)");
        if (&r != &runs.front() && r.ms > 0 && runs.front().ms > 0)
            std::printf("  quillet/this %.2f", runs.front().ms / r.ms);
        std::printf("\n");
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return runs.front().same ? 0 : 1;
}

// Times loading a 200 MB LF-only file into the edit buffer (read, encoding check, conversion to
// CR LF, line count) against `wc -l` on the same file (goal: within 3x of wc -l).
//
// Usage: quillet_load_bench [megabytes] (default 200). The file is written to $TMP and read once
// before timing, so both sides read from the page cache; each side runs five times and the
// medians are compared. wc runs in the C locale. Each load goes into an emptied edit buffer.
#include "bench/support/bench_timing.h"
#include "bench/support/pseudo_random.h"
#include "editor/core/editor.h"
#include "editor/files/file_session.h"
#include "editor/files/load_file.h"
#include "platform/paths.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using bench::Clock;
using bench::median;
using bench::msSince;
constexpr int kRuns = 5;

// Source-like LF-ended lines of varied length (0 to about 100 bytes).
bool writeSource(const std::string& path, std::size_t bytes) {
    static const char* words[] = {"int",   "return", "value", "count", "index", "buffer",
                                  "const", "if",     "else",  "for",   "(",     ")",
                                  "{",     "}",      ";",     "=",     "node",  "->"};
    constexpr std::size_t wordCount = sizeof words / sizeof *words;
    bench::PseudoRandom next;
    std::string text;
    text.reserve(bytes + 256);
    while (text.size() < bytes) {
        int indent = int(next() % 4) * 4;
        text.append(std::size_t(indent), ' ');
        for (int w = int(next() % 12); w > 0; --w) {
            text += words[next() % wordCount];
            text += ' ';
        }
        text += '\n';
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// Runs `wc -l path` with its output thrown away; the wall time in ms, or -1.
double timeWc(const std::string& path) {
    return bench::timeCommand({"wc", "-l", path});
}

} // namespace

int main(int argc, char** argv) {
    std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
    const std::string path = platform::joinPath(
        platform::tempFolder(), "quillet-load-bench-" + std::to_string(::getpid()) + ".c");
    if (!writeSource(path, megabytes << 20)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }

    quillet::Editor ed;
    if (quillet::initializeEditor(ed) != 0) {
        std::fprintf(stderr, "cannot reserve the regions\n");
        ::unlink(path.c_str());
        return 1;
    }
    quillet::FileSession session = quillet::makeFileSession();

    // Once each before timing: the page cache holds the file, the binaries are loaded.
    timeWc(path);
    quillet::loadFile(ed, session, path, quillet::kEditBuffer);

    std::vector<double> wc, load;
    for (int i = 0; i < kRuns; ++i) {
        wc.push_back(timeWc(path));
        // Each load starts from an empty buffer, as opening a file in a new window does; giving
        // back the previous 200 MB is not part of loading.
        quillet::clearBuffer(ed, quillet::kEditBuffer);
        auto start = Clock::now();
        platform::ReturnCode code = quillet::loadFile(ed, session, path, quillet::kEditBuffer);
        load.push_back(msSince(start));
        if (code != 0) {
            std::fprintf(stderr, "load failed with %u\n", code);
            ::unlink(path.c_str());
            return 1;
        }
    }
    ::unlink(path.c_str());
    if (*std::min_element(wc.begin(), wc.end()) < 0) {
        std::fprintf(stderr, "wc -l did not run\n");
        return 1;
    }
    const quillet::TextBuffer& b = ed.buffers[quillet::kEditBuffer];
    double w = median(wc), l = median(load);
    std::printf("file: %zu MB LF-only, %u lines; buffer %u bytes\n", megabytes, b.lineCount,
                b.length);
    std::printf("wc -l: %.1f ms   load and normalise: %.1f ms   ratio: %.2fx (goal <= 3x)\n", w, l,
                l / w);
    std::printf("load spread: min %.1f ms  max %.1f ms\n", *std::min_element(load.begin(), load.end()),
                *std::max_element(load.begin(), load.end()));
    return 0;
}

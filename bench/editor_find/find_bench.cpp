// Times a forward find of an absent 20-byte string over a 200 MB buffer, case-sensitive and not,
// against grep -c -F and grep -ci -F on the same bytes (goal: within 2x of grep).
//
// Usage: quillet_find_bench [megabytes] (default 200). The data goes to a temporary file for
// grep, which runs in the C locale so both compare bytes; the file's pages are read once before
// timing so grep reads from the page cache.
#include "bench/support/bench_timing.h"
#include "bench/support/pseudo_random.h"
#include "editor/core/editor.h"
#include "editor/core/memory_regions.h"
#include "editor/core/scroll_state.h"
#include "editor/find/find_engine.h"
#include "platform/paths.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace quillet;
using bench::Clock;
using bench::median;
using bench::msSince;

constexpr char kAbsent[] = "frobnicate_widget_42"; // 20 bytes, made of nothing generated
constexpr int kRuns = 5;

// Source-like lines of varied length from a small vocabulary, CR LF ended.
std::size_t fillSource(char* out, std::size_t bytes) {
    static const char* words[] = {
        "int", "return", "value",  "count",  "index", "buffer", "length", "const", "if",   "else",
        "for", "while",  "struct", "offset", "alpha", "beta",   "next",   "node",  "=",    "+",
        "(",   ")",      "{",      "}",      ";",     "0",      "1",      "->",    "size", "data"};
    constexpr std::size_t wordCount = sizeof words / sizeof *words;
    bench::PseudoRandom next;
    std::size_t n = 0;
    while (n + 200 < bytes) {
        std::size_t indent = (next() % 4) * 4;
        std::memset(out + n, ' ', indent);
        n += indent;
        for (std::size_t w = 2 + next() % 9; w > 0; --w) {
            const char* word = words[next() % wordCount];
            std::size_t len = std::strlen(word);
            std::memcpy(out + n, word, len);
            n += len;
            out[n++] = ' ';
        }
        out[n - 1] = '\r';
        out[n++] = '\n';
    }
    return n;
}

// Runs grep on the file and returns the wall time in ms; `count` gets its answer.
double timeGrep(const std::vector<std::string>& args, long& count) {
    std::string answer;
    double ms = bench::timeCommand(args, &answer);
    if (ms < 0) {
        std::fprintf(stderr, "cannot run grep\n");
        std::exit(1);
    }
    count = answer.empty() ? -1 : std::strtol(answer.c_str(), nullptr, 10);
    return ms;
}

double timeFind(Editor& ed, bool caseSensitive, bool& found) {
    auto start = Clock::now();
    found = findForward(ed, 0, kAbsent, sizeof kAbsent - 1, caseSensitive);
    return msSince(start);
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
    const std::size_t textBytes = megabytes << 20;

    Editor ed;
    if (initializeEditor(ed, (textBytes + (64u << 20)) & ~std::size_t(4095)) != 0) return 1;
    TextBuffer& b = ed.buf();
    if (commitFor(ed, ed.textRegion(kEditBuffer), textBytes, b.committed) != 0) return 1;
    std::size_t n = fillSource(b.text, textBytes);
    b.text[n] = kEofChar;
    b.length = static_cast<Offset>(n + 1);
    b.lineCount = countLineEnds(b.text, 0, b.length);
    updateScrollRange(ed);

    std::string path = platform::joinPath(platform::tempFolder(), "quillet-find-bench-XXXXXX");
    int fd = ::mkstemp(path.data());
    if (fd < 0) return 1;
    for (std::size_t done = 0; done < n;) {
        ssize_t w = ::write(fd, b.text + done, n - done);
        if (w <= 0) return 1;
        done += std::size_t(w);
    }
    ::close(fd);

    std::printf("buffer: %zu bytes, %u lines; pattern \"%s\" (absent)\n", n, b.lineCount, kAbsent);
    long count = 0;
    timeGrep({"grep", "-c", "-F", kAbsent, path}, count); // the file into the page cache

    struct Mode {
        const char* name;
        bool caseSensitive;
        std::vector<std::string> grep;
    } modes[] = {
        {"case-sensitive", true, {"grep", "-c", "-F", kAbsent, path}},
        {"not case-sensitive", false, {"grep", "-ci", "-F", kAbsent, path}},
    };
    bool ok = true;
    for (const Mode& mode : modes) {
        std::vector<double> find, grep;
        for (int run = 0; run < kRuns; ++run) {
            bool found = true;
            find.push_back(timeFind(ed, mode.caseSensitive, found));
            grep.push_back(timeGrep(mode.grep, count));
            if (found || count != 0) {
                std::fprintf(stderr, "unexpected match (find %d, grep %ld)\n", found, count);
                ok = false;
            }
        }
        double f = median(find), g = median(grep);
        std::printf("%-19s findForward %8.1f ms  grep %8.1f ms  ratio %.2f (goal <= 2)\n",
                    mode.name, f, g, f / g);
    }
    ::unlink(path.c_str());
    return ok ? 0 : 1;
}

// Change all of a word on every line of a 20 MB buffer, in-process, against vim changing the same
// file with `%s/alpha/omega/g` as a whole process (goal: not slower than vim).
//
// Usage: quillet_change_all_bench [megabytes] (default 20).
#include "bench/support/bench_timing.h"
#include "bench_buffer.h"

#include "editor/find/find_change.h"
#include "editor/find/find_record.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    using namespace quillet_bench;
    using bench::Clock;
    using bench::msSince;
    // The argument is in MiB: the default 20 becomes 20 << 20 bytes.
    const std::size_t textBytes = std::size_t(argc > 1 ? std::atoi(argv[1]) : 20) << 20;
    BenchEditor bench(textBytes * 2 + (std::size_t(64) << 20), textBytes);
    quillet::TextBuffer& b = bench.ed.buf();
    // The copy leaves out the trailing end-of-file byte, so it matches the file text that vim is
    // given.
    const std::string before(static_cast<const char*>(b.text), b.length - 1);
    const std::string folder = bench::privateFolder();
    if (folder.empty()) return 1;
    bench::writeFile(folder + "/v.txt", before);

    const auto record = quillet::makeFindRecord("alpha", "omega", true, false);
    // Only `changeAll` falls inside the timed span; building the expected text and comparing come
    // after.
    auto start = Clock::now();
    quillet::changeAll(bench.ed, record);
    const double ours = msSince(start);
    std::string after(static_cast<const char*>(b.text), b.length - 1);
    std::string expected = before;
    std::size_t changes = 0;
    // Both words have five letters, so each replacement keeps every later offset; stepping `at` by
    // five skips the new "omega" and counts each change once.
    for (std::size_t at = 0; (at = expected.find("alpha", at)) != std::string::npos; at += 5, ++changes)
        expected.replace(at, 5, "omega");
    std::printf("buffer: %zu bytes, %u lines, %zu changes%s\n", before.size(), b.lineCount, changes,
                after == expected ? "" : " (the result differs)");
    std::printf("Change all: %.1f ms\n", ours);
    // Vim's run is timed only when it is on the PATH, and its output file is not compared.
    if (bench::onPath("vim")) {
        const double vim = bench::timeProcess(
            {"vim", "-u", "NONE", "-i", "NONE", "-es", "-c", "%s/alpha/omega/g", "-c", "wq", "v.txt"},
            folder);
        std::printf("vim -es %%s/alpha/omega/g: %.1f ms  ratio %.2f (goal <= 1)\n", vim, ours / vim);
    }
    // The exit status reflects only whether the result matches the expected text, not the timing
    // goal.
    return after == expected ? 0 : 1;
}

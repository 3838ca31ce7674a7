// Typing 1,000 characters at the start (or in the middle) of a large buffer: time per key (goal:
// under 30 ms at 100 MB; a p99 within one frame, 16 ms, at 1 GB).
//
// Usage: quillet_typing_bench [megabytes, default 100] [top|middle, default top]
#include "bench/support/bench_timing.h"
#include "bench_buffer.h"

#include "editor/core/key_compositions.h"
#include "editor/core/line_model.h"

#include <cstdio>
#include <string>

#include <cstdlib>

int main(int argc, char** argv) {
    using namespace quillet_bench;
    using bench::Clock;
    using bench::msSince;
    const std::size_t textBytes = std::size_t(argc > 1 ? std::atoi(argv[1]) : 100) << 20;
    const bool middle = argc > 2 && std::string(argv[2]) == "middle";
    BenchEditor bench(textBytes + (std::size_t(156) << 20), textBytes);
    quillet::moveCursorTo(bench.ed, middle ? bench.ed.buf().length / 2 : 0);
    const quillet::Offset at = bench.ed.buf().cursor;
    std::vector<double> perKey;
    const std::string keys = "int main(void) { return 0; }\n";
    for (int i = 0; i < 1000; ++i) {
        std::string key(1, keys[i % keys.size()]);
        auto start = Clock::now();
        quillet::typeCharacter(bench.ed, key);
        perKey.push_back(msSince(start));
    }
    std::printf("buffer: %u bytes, %u lines; undo records: %zu\n", bench.ed.buf().length,
                bench.ed.buf().lineCount, bench.store->records().size());
    const std::string what = "typing at offset " + std::to_string(at) + " (goal < 30 ms per key)";
    printTimings(what.c_str(), perKey);
    return 0;
}

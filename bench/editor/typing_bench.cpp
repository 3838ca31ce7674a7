// Typing 1,000 characters at the start of a 100 MB buffer: time per key (goal: under 30 ms).
#include "bench/support/bench_timing.h"
#include "bench_buffer.h"

#include "editor/core/key_compositions.h"
#include "editor/core/line_model.h"

#include <cstdio>
#include <string>

int main() {
    using namespace quillet_bench;
    using bench::Clock;
    using bench::msSince;
    const std::size_t textBytes = 100u << 20;
    BenchEditor bench(std::size_t(256) << 20, textBytes);
    quillet::moveCursorTo(bench.ed, 0);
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
    printTimings("typing at offset 0 (goal < 30 ms per key)", perKey);
    return 0;
}

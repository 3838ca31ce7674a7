// The benchmarks' editor: large regions and a buffer of generated source lines.
#include "bench_buffer.h"

#include "editor/core/memory_regions.h"
#include "editor/core/scroll_state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quillet_bench {

using namespace quillet;

// Any failure to reserve the regions or to commit the text pages ends the process with exit code
// 1, so a constructed BenchEditor always holds a filled buffer.
BenchEditor::BenchEditor(std::size_t regionSize, std::size_t textBytes) {
    if (initializeEditor(ed, regionSize) != platform::rc::NoError) std::exit(1);
    store = std::make_unique<UndoStore>(ed);
    TextBuffer& b = ed.buf();
    // The extra 4096 bytes leave room for the end-of-file byte written at `n`, which can equal
    // `textBytes` when the text is an exact multiple of the line length.
    if (commitFor(ed, ed.textRegion(kEditBuffer), textBytes + 4096, b.committed) != 0) std::exit(1);
    const std::string line = "    value = compute(alpha, beta) + offset[index]; // note\r\n";
    std::size_t n = 0;
    // Only whole lines are copied, so `n` stops at the largest multiple of the line length not
    // above `textBytes`; a `textBytes` shorter than one line leaves just the end-of-file byte.
    while (n + line.size() <= textBytes) {
        std::memcpy(b.text + n, line.data(), line.size());
        n += line.size();
    }
    b.text[n] = kEofChar;
    // The length includes the end-of-file byte, which is why the benchmarks take `length - 1` as
    // the text size.
    b.length = static_cast<Offset>(n + 1);
    b.lineCount = countLineEnds(b.text, 0, b.length);
    updateScrollRange(ed);
}

// The timings are taken by value, so sorting them leaves the caller's vector untouched; with 1000
// runs the p99 is the element at index 990.
void printTimings(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double m : ms)
        sum += m;
    std::printf("%s: %zu runs, mean %.3f ms, median %.3f ms, p99 %.3f ms, max %.3f ms\n", what,
                ms.size(), sum / ms.size(), ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back());
}

} // namespace quillet_bench

// Typing at the end of one very long line (minified sources, generated data): each key is the
// edit and what the window then works out for it, the rows of the window scrolled to the cursor
// and the cursor's display column. Time per key (goal: within one frame, 16 ms, at 10 MB).
//
// Usage: quillet_long_line_bench [megabytes, default 10]
#include "bench/support/bench_timing.h"
#include "bench_buffer.h"

#include "editor/core/key_compositions.h"
#include "editor/core/memory_regions.h"
#include "editor/core/line_model.h"
#include "editor/core/scroll_state.h"
#include "editor/dispatch/display_model.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    using namespace quillet_bench;
    using bench::Clock;
    using bench::msSince;
    const std::size_t lineBytes = std::size_t(argc > 1 ? std::max(1, std::atoi(argv[1])) : 10)
                                  << 20;
    BenchEditor bench(lineBytes + (std::size_t(64) << 20), 0);
    quillet::Editor& ed = bench.ed;
    quillet::TextBuffer& b = ed.buf();
    if (quillet::commitFor(ed, ed.textRegion(quillet::kEditBuffer), lineBytes + 4096,
                           b.committed) != 0)
        return 1;
    // Words and blanks with a TAB now and then, as a minified source has them.
    const std::string piece = "var a=compute(alpha,beta)+offset[index];\tb=c; ";
    std::size_t n = 0;
    while (n + piece.size() <= lineBytes) {
        std::memcpy(b.text + n, piece.data(), piece.size());
        n += piece.size();
    }
    b.text[n] = quillet::kEofChar;
    b.length = static_cast<quillet::Offset>(n + 1);
    b.lineCount = 0;
    quillet::updateScrollRange(ed);
    quillet::moveCursorTo(ed, b.length - 1);
    // A window of 120 columns and 40 rows of 8 x 16 pixels.
    const quillet::CellMetrics metrics{8, 16, 8, 121 * 8 + 5, 41 * 16 + 7};
    std::vector<double> perKey;
    const std::string keys = "function(x){return x+1;} ";
    std::uint32_t columns = 0;
    for (int i = 0; i < 1000; ++i) {
        std::string key(1, keys[i % keys.size()]);
        auto start = Clock::now();
        quillet::typeCharacter(ed, key);
        columns = quillet::cursorDisplayColumn(ed);
        const quillet::DisplayFrame frame = quillet::layoutFrame(ed, metrics, true);
        perKey.push_back(msSince(start));
        if (!frame.cursor.inView) {
            std::fprintf(stderr, "the cursor is out of the window\n");
            return 1;
        }
    }
    std::printf("one line of %u bytes, cursor at display column %u\n", b.length - 1, columns);
    printTimings("typing at the end of the line (goal < 16 ms per key)", perKey);
    return 0;
}

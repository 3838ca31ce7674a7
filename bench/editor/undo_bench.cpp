// Undoing and redoing 10,000 typing records in a 1 MB buffer (goal: under 1 s).
#include "bench/support/bench_timing.h"
#include "bench_buffer.h"

#include "editor/core/editing.h"
#include "editor/core/line_model.h"

#include <cstdio>
#include <random>

int main() {
    using namespace quillet_bench;
    using bench::Clock;
    using bench::msSince;
    // The regions get 64 MiB and the buffer starts with about 1 MiB of generated lines.
    BenchEditor bench(std::size_t(64) << 20, 1u << 20);
    quillet::Editor& ed = bench.ed;
    // A fixed seed makes every run insert at the same sequence of offsets.
    std::mt19937 random(42);
    const int records = 10000;
    // Each record is a word typed somewhere else in the file.
    for (int i = 0; i < records; ++i) {
        // Taking the remainder by `length - 1` keeps the cursor before the end-of-file byte; the
        // length grows by three with each insert.
        quillet::moveCursorTo(ed, random() % (ed.buf().length - 1));
        quillet::insertText(ed, 1, "abc");
    }
    std::printf("buffer: %u bytes; undo records: %zu; undo store: %u bytes committed\n",
                ed.buf().length, bench.store->records().size(), bench.store->committed());
    auto start = Clock::now();
    int undone = 0;
    // All undos run to exhaustion first, so the redo loop that follows replays every undone
    // record.
    while (bench.store->undoAvailable()) {
        bench.store->undoLast();
        ++undone;
    }
    double undoMs = msSince(start);
    start = Clock::now();
    int redone = 0;
    while (bench.store->redoAvailable()) {
        bench.store->redoNext();
        ++redone;
    }
    double redoMs = msSince(start);
    std::printf(
        "undo %d records: %.1f ms; redo %d records: %.1f ms; together %.1f ms (goal < 1000 ms)\n",
        undone, undoMs, redone, redoMs, undoMs + redoMs);
    // Success needs exactly 10,000 undos and 10,000 redos, that is, one record per insert.
    return undone == records && redone == records ? 0 : 1;
}

// Shared by the editor benchmarks: an editor whose edit buffer is filled with source-like lines.
#pragma once

#include "editor/core/editor.h"
#include "editor/undo/undo_store.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace quillet_bench {

struct BenchEditor {
    // Regions of `regionSize` bytes; the edit buffer holds about `textBytes` of text.
    BenchEditor(std::size_t regionSize, std::size_t textBytes);

    quillet::Editor ed;
    std::unique_ptr<quillet::UndoStore> store;
};

// Mean, median, 99th percentile and largest of a set of timings, in milliseconds.
void printTimings(const char* what, std::vector<double> ms);

} // namespace quillet_bench

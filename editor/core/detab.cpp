// De-Tab All: tabs become spaces batch by batch under the editor lock, on a worker thread.
#include "editor/core/detab.h"

#include "editor/core/editor.h"
#include "editor/core/line_model.h"
#include "editor/core/memory_regions.h"
#include "editor/core/scroll_state.h"
#include "editor/core/undo_recorder.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quillet {

namespace {

// Each batch expands at least this much text (whole lines); the tail behind it moves once per
// batch, so long texts are cut into at most about sixteen batches.
constexpr Offset kSmallestBatch = 1 << 20;

struct Tab {
    Offset at;
    std::uint32_t gap; // spaces that replace it
};

// The tabs of [from, to) (which starts a line) with their gaps, and the line ends passed.
std::uint32_t findTabs(const char* text, Offset from, Offset to, std::uint32_t size,
                       TextEncoding encoding, std::vector<Tab>& tabs) {
    std::uint32_t col = 0, lines = 0;
    for (Offset p = from; p < to;) {
        char c = text[p];
        if (c == kTab) {
            std::uint32_t target = size * (col / size + 1);
            tabs.push_back({p, target - col});
            col = target;
            ++p;
        } else if (c == kLf) {
            col = 0;
            ++lines;
            ++p;
        } else {
            // A UTF-8 character takes one column, whatever its length.
            unsigned length =
                static_cast<unsigned char>(c) < 0x80 ? 1 : characterLengthAt(encoding, text, p, to);
            ++col;
            p += length;
        }
    }
    return lines;
}

// Where an offset of the old text lies once the batch's tabs are expanded.
Offset mapOffset(Offset o, const std::vector<Tab>& tabs, Offset batchEnd, Offset growth) {
    if (o >= batchEnd) return o + growth;
    Offset moved = 0;
    for (const Tab& tab : tabs) {
        if (tab.at >= o) break;
        moved += tab.gap - 1;
    }
    return o + moved;
}

} // namespace

DetabResult detabAll(Editor& ed, std::uint32_t tabSize, const std::atomic<bool>& stop,
                     const DetabProgress& progress) {
    DetabResult result;
    if (tabSize < 1 || tabSize > kLargestTabSize) {
        result.rc = platform::rc::InvalidParameter;
        return result;
    }
    int index;
    {
        EditorLock::Guard guard(ed.lock);
        index = ed.current;
        moveCursorTo(ed, 0);
        ensureLineVisible(ed, ed.buf().cursorLine);
        undoRecorder(ed).resetUndo();
        ed.buf().selectionActive = 0;
    }
    Offset position = 0;
    std::uint32_t line = 1;
    std::vector<Tab> tabs;
    for (;;) {
        if (stop.load()) {
            result.stopped = true;
            break;
        }
        std::uint32_t lineCount;
        {
            EditorLock::Guard guard(ed.lock);
            TextBuffer& b = ed.buffers[index];
            const Offset last = b.length - 1;
            if (position >= last) break;
            Offset end = std::min<Offset>(last, position + std::max(kSmallestBatch, b.length / 16));
            auto lf = static_cast<const char*>(std::memchr(b.text + end, kLf, last - end));
            end = lf ? static_cast<Offset>(lf - b.text) + 1 : last;
            tabs.clear();
            std::uint32_t lines =
                findTabs(b.text, position, end, tabSize, ed.files[index].encoding, tabs);
            Offset growth = 0;
            for (const Tab& tab : tabs)
                growth += tab.gap - 1;
            if (!tabs.empty()) {
                // A tab one column before its stop becomes one space: no growth, still a change.
                result.rc = ensureCommitted(ed, ed.textRegion(index),
                                            std::uint64_t(b.length) + growth, b.committed);
                if (result.rc != platform::rc::NoError) break;
                std::memmove(b.text + end + growth, b.text + end, b.length - end);
                // Expand from the back so that nothing is overwritten before it is moved.
                Offset write = end + growth, read = end;
                for (auto tab = tabs.rbegin(); tab != tabs.rend(); ++tab) {
                    Offset run = read - (tab->at + 1);
                    write -= run;
                    std::memmove(b.text + write, b.text + tab->at + 1, run);
                    write -= tab->gap;
                    std::memset(b.text + write, ' ', tab->gap);
                    read = tab->at;
                }
                b.topOffset = mapOffset(b.topOffset, tabs, end, growth);
                b.cursor = mapOffset(b.cursor, tabs, end, growth);
                ed.brackets[index].at = mapOffset(ed.brackets[index].at, tabs, end, growth);
                b.column = b.cursor - lineStartBefore(b.text, b.cursor);
                b.length += growth;
                ed.files[index].modificationCount += static_cast<std::int32_t>(tabs.size()) - 1;
                markModified(ed, +1, index);
                result.tabsExpanded += static_cast<std::uint32_t>(tabs.size());
            }
            position = end + growth;
            line += lines;
            lineCount = b.lineCount;
        }
        if (progress) progress(line, lineCount);
    }
    return result;
}

DetabWorker::~DetabWorker() {
    stop();
    wait();
}

bool DetabWorker::start(std::uint32_t tabSize, DetabProgress progress, Finished finished) {
    if (running_.exchange(true)) return false;
    if (thread_.joinable()) thread_.join();
    stop_ = false;
    ed_.workerRunning = true;
    thread_ = std::thread(
        [this, tabSize, progress = std::move(progress), finished = std::move(finished)] {
            DetabResult r = detabAll(ed_, tabSize, stop_, progress);
            {
                std::lock_guard<std::mutex> guard(resultMutex_);
                result_ = r;
            }
            // In this order, whoever sees the worker running also sees the editor's flag set.
            running_ = false;
            ed_.workerRunning = false;
            if (finished) finished(r);
        });
    return true;
}

void DetabWorker::wait() {
    if (thread_.joinable()) thread_.join();
}

bool DetabWorker::running() const {
    return running_.load();
}

DetabResult DetabWorker::result() const {
    std::lock_guard<std::mutex> guard(resultMutex_);
    return result_;
}

} // namespace quillet

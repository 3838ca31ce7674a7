// De-Tab All: every TAB of the current buffer becomes spaces to its tab stop, on a worker thread.
#pragma once

#include "platform/return_codes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace quillet {

struct Editor;

struct DetabResult {
    platform::ReturnCode rc = platform::rc::NoError; // 87: bad tab size; 8: memory refused
    std::uint32_t tabsExpanded = 0;
    bool stopped = false; // the stop flag ended the walk early
};

// Called between batches with the line reached and the line count (never with the lock held).
using DetabProgress = std::function<void(std::uint32_t line, std::uint32_t lineCount)>;

// The worker's body, run on the calling thread: moves the cursor to 0, empties the undo store
// (De-Tab All cannot be undone), then expands the tabs batch by batch, each batch under the
// editor lock, until done or `stop` is set. A tab size outside 1-512 is refused with 87.
DetabResult detabAll(Editor& ed, std::uint32_t tabSize, const std::atomic<bool>& stop,
                     const DetabProgress& progress = {});

// Runs detabAll on a thread of its own; the dialog starts, stops and waits for it.
class DetabWorker {
public:
    using Finished = std::function<void(const DetabResult&)>;

    explicit DetabWorker(Editor& ed) : ed_(ed) {}
    ~DetabWorker(); // stops a running walk and waits for it
    DetabWorker(const DetabWorker&) = delete;
    DetabWorker& operator=(const DetabWorker&) = delete;

    // Starts the walk; false when one is already running. `finished` runs on the worker thread.
    bool start(std::uint32_t tabSize, DetabProgress progress = {}, Finished finished = {});
    // Asks the walk to stop at its next batch; does not wait.
    void stop() { stop_ = true; }
    // Waits for the thread to end. Must not be called with the editor lock held.
    void wait();
    bool running() const;
    DetabResult result() const;

private:
    Editor& ed_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    mutable std::mutex resultMutex_;
    DetabResult result_;
};

} // namespace quillet

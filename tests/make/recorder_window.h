// A window for the make engine that records everything it is shown; used by the engine's tests
// and its fuzz target (no test framework needed).
#pragma once

#include "make/engine_window.h"

#include <mutex>
#include <string>
#include <vector>

namespace make_testing {

// One message box the engine asked for, holding its text, caption and style exactly as they were
// passed.
struct Box {
    std::string text;
    std::string caption;
    int style;
};

// Records what the engine shows; safe to call from several threads.
class RecorderWindow : public anvil::EngineWindow {
public:
    void status(std::string_view text) override {
        std::lock_guard lock(mutex_);
        status_.append(text);
    }
    void clearStatus() override {
        std::lock_guard lock(mutex_);
        status_.clear();
    }
    void results(std::string_view text) override {
        std::lock_guard lock(mutex_);
        results_.append(text);
    }
    void clearResults() override {
        std::lock_guard lock(mutex_);
        results_.clear();
    }
    // Reads through the same lock as results(), so the engine gets all the text appended so far.
    std::string resultsText() override { return results(); }
    // Every box is answered as if OK were pressed, so a test never waits on a question; the box is
    // kept in boxes for the test to check.
    int messageBox(std::string_view text, std::string_view caption, int style) override {
        std::lock_guard lock(mutex_);
        boxes.push_back({std::string(text), std::string(caption), style});
        return anvil::mb::IdOk;
    }
    void alarm(anvil::Alarm kind) override {
        std::lock_guard lock(mutex_);
        alarms.push_back(kind);
    }
    void menusChanged() override { ++menuRebuilds; }
    void busyChanged(bool busy) override {
        std::lock_guard lock(mutex_);
        busyChanges.push_back(busy);
    }
    void runStarted() override { ++runsStarted; }
    void runEnded() override { ++runsEnded; }
    // A later call overwrites the earlier caption and text, so only the last fatal report is kept.
    void fatal(std::string_view caption, std::string_view text) override {
        std::lock_guard lock(mutex_);
        fatalCaption = caption;
        fatalText = text;
    }
    void running(const std::vector<std::string>& targets) override {
        std::lock_guard lock(mutex_);
        runningLists.push_back(targets);
    }
    void closeAfterMake() override { ++closes; }
    void restoreWindow() override { ++restores; }

    // Returns a copy taken under the lock, so a test can poll it while a run thread is still
    // appending.
    std::string status() {
        std::lock_guard lock(mutex_);
        return status_;
    }
    std::string results() {
        std::lock_guard lock(mutex_);
        return results_;
    }
    // Forgets everything recorded so far.
    void reset() {
        // The counters and the fatal caption and text are left alone here, so they count from
        // construction; the tests reset only the text and the lists between cases.
        std::lock_guard lock(mutex_);
        status_.clear();
        results_.clear();
        boxes.clear();
        alarms.clear();
        busyChanges.clear();
        runningLists.clear();
    }

    // Each list grows in the order of the calls and is read directly by the tests once the engine
    // has returned.
    std::vector<Box> boxes;
    std::vector<anvil::Alarm> alarms;
    std::vector<bool> busyChanges;
    std::vector<std::vector<std::string>> runningLists; // each list of running targets shown
    std::string fatalCaption;
    std::string fatalText;
    int menuRebuilds = 0;
    int runsStarted = 0;
    int runsEnded = 0;
    int closes = 0;
    int restores = 0;

private:
    // Held by every call that appends to or clears the strings and lists, so calls from a run
    // thread and a polling test do not interleave.
    std::mutex mutex_;
    std::string status_;
    std::string results_;
};

} // namespace make_testing

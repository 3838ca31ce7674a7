// Test helpers for the make engine: a window that records everything, and an engine in a temp
// folder.
#pragma once

#include "make/make_engine.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace make_testing {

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
    std::string resultsText() override { return results(); }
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
    void fatal(std::string_view caption, std::string_view text) override {
        std::lock_guard lock(mutex_);
        fatalCaption = caption;
        fatalText = text;
    }
    void closeAfterMake() override { ++closes; }
    void restoreWindow() override { ++restores; }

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
        std::lock_guard lock(mutex_);
        status_.clear();
        results_.clear();
        boxes.clear();
        alarms.clear();
        busyChanges.clear();
    }

    std::vector<Box> boxes;
    std::vector<anvil::Alarm> alarms;
    std::vector<bool> busyChanges;
    std::string fatalCaption;
    std::string fatalText;
    int menuRebuilds = 0;
    int runsStarted = 0;
    int runsEnded = 0;
    int closes = 0;
    int restores = 0;

private:
    std::mutex mutex_;
    std::string status_;
    std::string results_;
};

// Sets a file's last-write time exactly (seconds and nanoseconds since 1970).
void setTime(const std::string& path, long long seconds, long nanoseconds = 0);

// An engine with small areas, its command file and make file in a temporary folder.
class EngineTest : public ::testing::Test {
protected:
    EngineTest();

    anvil::EngineConfig config() const;
    // Writes `name` in the folder (creating folders on the way) with the given time.
    std::string file(const std::string& name, long long seconds, std::string_view text = "x");
    // Loads `text` as the make file "project.mak" in the folder and runs the variables pass;
    // the window's record starts empty afterwards when `reset` is set.
    bool load(std::string_view text, bool reset = true);
    // Runs a test make and returns the generated lines.
    std::string testMake();
    // Evaluates the value at the start of `text` (an EOF mark is added) inside a make pass;
    // a STOP gives "STOP".
    std::string evaluate(std::string_view text,
                         anvil::Selector selector = anvil::Selector::Variables,
                         anvil::ValueEnd end = anvil::ValueEnd::Argument);
    // The output lines of the text at the start of `text`, as a test make writes them.
    std::string emit(std::string_view text, anvil::Selector selector = anvil::Selector::Variables,
                     anvil::ValueEnd end = anvil::ValueEnd::Item);

    testing_support::TempDir dir;
    RecorderWindow window;
    std::unique_ptr<anvil::MakeEngine> engine;
    std::string makeFile;
};

} // namespace make_testing

// Test helpers for the make engine: a window that records everything, and an engine in a temp
// folder.
#pragma once

#include "make/make_engine.h"

#include "recorder_window.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace make_testing {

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

// A make run that never ends on its own: Esc ends it, and no process of the run is left behind,
// not even one that ignores the polite request or runs in the background.
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <cerrno>
#include <csignal>

namespace {

using anvil::MakeMode;
using make_testing::EngineTest;
using namespace std::chrono_literals;

TEST_F(EngineTest, EscEndsARunThatNeverEndsAndLeavesNoProcessBehind) {
    const std::string group = dir.file("group");
    const std::string stubborn = dir.write("stubborn.sh", "trap '' TERM\nsleep 300\nsleep 300\n");
    // The shell notes its process group (the run's), then waits on children that would run for
    // ever: one in the background, one that ignores SIGTERM.
    load("^out{ echo \"$$\" > '" + group + ".tmp' && mv '" + group + ".tmp' '" + group +
         "'\n sleep 300 &\n sh '" + stubborn + "'\n echo never\n}");
    std::thread worker([&] { engine->make(MakeMode::Update); });
    for (int i = 0; i < 1000 && !testing_support::fileExists(group); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(testing_support::fileExists(group));
    std::this_thread::sleep_for(100ms); // the children are started by now
    const pid_t pgid = std::stoi(testing_support::readFile(group));

    const auto pressed = std::chrono::steady_clock::now();
    engine->interrupt();
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 10s);

    EXPECT_EQ(window.results().find("never"), std::string::npos);
    EXPECT_NE(window.status().find("END *****   -> exit("), std::string::npos);
    EXPECT_FALSE(engine->busy());
    // Nothing of the group is left, the one that ignored SIGTERM included (the killed ones are
    // gone once the system has reaped them).
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = ::kill(-pgid, 0) == -1 && errno == ESRCH;
        if (!gone) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(gone);
}

} // namespace

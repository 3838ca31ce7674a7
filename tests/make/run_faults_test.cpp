// A make run that never ends on its own: Esc ends it, and no process of the run is left behind,
// not even one that ignores the polite request or runs in the background.
#include "engine_fixture.h"
#include "wait.h"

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
    const std::string started = dir.file("started");
    const std::string stubborn =
        dir.write("stubborn.sh", "trap '' TERM\n: > '" + started + "'\nsleep 300\nsleep 300\n");
    // The shell notes its process group (the run's), then waits on children that would run for
    // ever: one in the background, one that ignores SIGTERM (and says so once it does).
    load("^out{ echo \"$$\" > '" + group + ".tmp' && mv '" + group + ".tmp' '" + group +
         "'\n sleep 300 &\n sh '" + stubborn + "'\n echo never\n}");
    std::thread worker([&] { engine->make(MakeMode::Update); });
    if (!testing_support::waitUntil([&] { return testing_support::fileExists(started); }, 60s)) {
        engine->interrupt();
        worker.join();
        FAIL() << "the run's children did not start";
    }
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
    EXPECT_TRUE(
        testing_support::waitUntil([&] { return ::kill(-pgid, 0) == -1 && errno == ESRCH; }));
}

} // namespace

// The engine's thread: run requests, the numbered request handshake served by this thread,
// withdrawn requests, stopping (in time and not), and loading while a run is in progress.
#include "fake_host.h"
#include "test_editor.h"
#include "wait.h"

#include "editor/script/script_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace quillet::script;
using namespace std::chrono_literals;
using script_testing::FakeHost;

// A host whose boxes stay open until the test lets them go.
class BlockingHost : public FakeHost {
public:
    int messageBox(const std::string& caption, const std::string& text, quillet::Buttons buttons,
                   quillet::Icon icon) override {
        std::unique_lock<std::mutex> lk(mutex_);
        open_ = true;
        changed_.notify_all();
        changed_.wait(lk, [&] { return released_; });
        open_ = false;
        lk.unlock();
        return FakeHost::messageBox(caption, text, buttons, icon);
    }
    bool waitUntilOpen() {
        return testing_support::waitUntil([&] {
            std::lock_guard<std::mutex> lk(mutex_);
            return open_;
        });
    }
    void release() {
        std::lock_guard<std::mutex> lk(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    bool released_ = false;
};

class EngineTest : public ::testing::Test {
protected:
    explicit EngineTest(EngineOptions options = {}) : engine(te.ed, host, options) {}

    // Runs `script` on the script thread and serves its requests here until it has ended.
    void runThreaded(std::string_view script) {
        ASSERT_TRUE(engine.loadText(script));
        const auto ended = engine.runsEnded();
        ASSERT_TRUE(engine.requestRun(RunOrigin::ScriptMenu));
        ASSERT_TRUE(serveUntilEnded(ended));
    }
    // Serves requests here until the run after the `ended`th has ended.
    bool serveUntilEnded(std::uint64_t ended) {
        return testing_support::waitUntil([&] {
            engine.serveRequests(10ms);
            return engine.runsEnded() > ended;
        });
    }
    // The script thread has begun the run after the `started`th.
    bool runBegun(std::uint64_t started = 0) {
        return testing_support::waitUntil([&] { return engine.runsStarted() > started; });
    }
    std::int32_t reg(int cell) { return engine.lasting().registers.cells[cell]; }

    editor_testing::TestEditor te;
    FakeHost host;
    ScriptEngine engine;
};

TEST_F(EngineTest, ARunOnTheScriptThreadHasItsRequestsServedHere) {
    host.answer(quillet::mb::IdOk);
    runThreaded("set(hp1, 1); if(1) { sett(x); }");
    EXPECT_EQ(reg(1), 1);
    EXPECT_EQ(host.boxes(), std::vector<std::string>{"command not found | sett(x)"});
    EXPECT_EQ(host.states(), std::vector<std::uint32_t>{255});
    ASSERT_EQ(host.ends().size(), 1u);
    EXPECT_EQ(host.ends()[0].origin, RunOrigin::ScriptMenu);
    EXPECT_TRUE(host.ends()[0].failed);
    EXPECT_GE(host.waitingNotices(), 1);
    EXPECT_EQ(te.ed.scriptRunState.load(), 0u);
    // The thread waits for the next request, which it runs with the registers kept.
    runThreaded("inc(hp1);");
    EXPECT_EQ(reg(1), 2);
    EXPECT_EQ(host.ends().size(), 2u);
}

TEST_F(EngineTest, ARequestWhileARunIsInProgressIsRefused) {
    ASSERT_TRUE(engine.loadText("until(kbhit) { nul(); }"));
    ASSERT_TRUE(engine.requestRun(RunOrigin::ScriptKey));
    EXPECT_FALSE(engine.requestRun(RunOrigin::ScriptKey));
    EXPECT_FALSE(engine.loadText("set(hp2, 1);")); // the store is in use
    EXPECT_TRUE(testing_support::waitUntil([&] {
        engine.signals().keyHit = true; // a key, as the window marks it
        engine.serveRequests(10ms);
        return engine.runsEnded() > 0;
    }));
    EXPECT_TRUE(host.boxes().empty());
    EXPECT_TRUE(engine.loadText("set(hp2, 1);"));
}

TEST_F(EngineTest, EscapeEndsALoopOnTheScriptThread) {
    ASSERT_TRUE(engine.loadText("while(1) { nul(); }"));
    ASSERT_TRUE(engine.requestRun(RunOrigin::TypedScript));
    ASSERT_TRUE(runBegun());
    engine.signals().escape = true;
    ASSERT_TRUE(serveUntilEnded(0));
    const std::vector<std::string> boxes = host.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].substr(0, 29), "script interrupted by user | ");
}

class ShortTimeouts : public EngineTest {
protected:
    ShortTimeouts() : EngineTest({std::chrono::milliseconds(50), std::chrono::milliseconds(300)}) {}
};

TEST_F(ShortTimeouts, ARequestNotTakenUpIsWithdrawnAndStopsTheRun) {
    ASSERT_TRUE(engine.loadText("set(hp1, 1); cat(\"a\"); copycat(); set(hp1, 2);"));
    ASSERT_TRUE(engine.requestRun(RunOrigin::TypedScript));
    // Nobody serves: the clipboard request is withdrawn after the timeout and the run stops.
    ASSERT_TRUE(testing_support::waitUntil([&] { return engine.runsEnded() > 0; }));
    engine.serveRequests();
    EXPECT_TRUE(host.boxes().empty());
    EXPECT_EQ(host.events(), std::vector<std::string>{"beep request"});
    EXPECT_EQ(reg(1), 1);
}

TEST_F(ShortTimeouts, StopEndsARunningScriptAndItsThread) {
    ASSERT_TRUE(engine.loadText("while(1) { nul(); }"));
    ASSERT_TRUE(engine.requestRun(RunOrigin::TypedScript));
    ASSERT_TRUE(runBegun());
    EXPECT_TRUE(engine.stop(true));
    EXPECT_TRUE(engine.idle());
    EXPECT_TRUE(host.boxes().empty()); // a stop is no error
    // A new request starts a new thread.
    ASSERT_TRUE(engine.loadText("set(hp1, 3);"));
    runThreaded("set(hp1, 3);");
    EXPECT_EQ(reg(1), 3);
}

TEST(ScriptEngineStop, AThreadThatDoesNotStopInTimeIsKeptAndAwaited) {
    editor_testing::TestEditor te;
    BlockingHost host;
    std::thread server;
    {
        ScriptEngine engine(te.ed, host, {std::chrono::milliseconds(5000), std::chrono::milliseconds(100)});
        ASSERT_TRUE(engine.loadText("if(1) { sett(x); } set(hp1, 1);"));
        ASSERT_TRUE(engine.requestRun(RunOrigin::TypedScript));
        // Another thread takes the error box up and keeps it open.
        server = std::thread([&] {
            testing_support::waitUntil([&] {
                engine.serveRequests(5ms);
                return engine.runsEnded() > 0;
            });
        });
        EXPECT_TRUE(host.waitUntilOpen());
        EXPECT_FALSE(engine.stop(true));
        EXPECT_EQ(host.events(), std::vector<std::string>{"beep stop"});
        EXPECT_FALSE(engine.idle());
        host.release();
        server.join();
        EXPECT_TRUE(engine.idle());
        EXPECT_TRUE(engine.stop(true));
    }
    EXPECT_EQ(host.boxes(), std::vector<std::string>{"command not found | sett(x)"});
}

TEST(ScriptEngineStop, DestroyingTheEngineWaitsForItsThread) {
    editor_testing::TestEditor te;
    FakeHost host;
    {
        ScriptEngine engine(te.ed, host);
        ASSERT_TRUE(engine.loadText("while(1) { sleep(10); }"));
        ASSERT_TRUE(engine.requestRun(RunOrigin::TypedScript));
        ASSERT_TRUE(testing_support::waitUntil([&] { return engine.runsStarted() > 0; }));
    }
    EXPECT_EQ(host.ends().size(), 1u);
    EXPECT_TRUE(host.boxes().empty());
}

TEST_F(EngineTest, ALoadFailureShowsTheSystemErrorBox) {
    EXPECT_FALSE(engine.loadFile("/no/such/dir/x.scr"));
    const std::vector<std::string> boxes = host.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].substr(0, 27), "/no/such/dir/x.scr | rc = 3");
    EXPECT_EQ(engine.scriptLength(), 0u);
    EXPECT_FALSE(engine.loadFile("/dev/null")); // not a regular file
}

} // namespace

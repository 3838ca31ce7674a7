// Tests of the request path from worker threads to the GUI thread: order, copies, answers.
#include "make/window/window_bridge.h"

#include "common/message_boxes.h"
#include "qt_fixture.h"

#include <QApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using testing_support::ensureApplication;
using testing_support::waitUntil;

// The GUI side: records what arrives and notes any call made off the GUI thread.
class GuiRecorder : public anvil::EngineWindow {
public:
    void status(std::string_view text) override { note("S", text); }
    void clearStatus() override { note("CS", ""); }
    void results(std::string_view text) override { note("R", text); }
    void clearResults() override { note("CR", ""); }
    std::string resultsText() override {
        note("RT", "");
        return "the results";
    }
    int messageBox(std::string_view text, std::string_view caption, int) override {
        note("BOX", std::string(caption) + ":" + std::string(text));
        return boxAnswer;
    }
    void alarm(anvil::Alarm) override { note("A", ""); }
    void menusChanged() override { note("M", ""); }
    void busyChanged(bool busy) override { note("B", busy ? "1" : "0"); }
    void fatal(std::string_view caption, std::string_view text) override {
        note("F", std::string(caption) + ":" + std::string(text));
    }

    // Every call in the order it arrived, as a kind code and its text.
    std::vector<std::pair<std::string, std::string>> calls;
    // The status texts joined end to end, so a test can wait on their total length and parse the
    // lines back.
    std::string statusText;
    bool offThread = false;
    // What messageBox hands back to the bridge; it stays IdYes unless a test changes it.
    int boxAnswer = common::mb::IdYes;

private:
    void note(const char* kind, std::string_view text) {
        // Once set it is never cleared, so a single call made off the GUI thread fails the test
        // even if every later call is fine.
        if (QThread::currentThread() != qApp->thread()) offThread = true;
        calls.emplace_back(kind, std::string(text));
        // The kind is compared as text, not as a pointer.
        if (std::string_view(kind) == "S") statusText += text;
    }
};

class WindowBridgeTest : public ::testing::Test {
protected:
    // The application must exist before the bridge is made.
    WindowBridgeTest() {
        ensureApplication();
        bridge = std::make_unique<anvil::WindowBridge>(gui, &context);
    }
    // Members are destroyed in reverse order, so the bridge goes first and never outlives the
    // window it calls or the object it is tied to.
    QObject context;
    GuiRecorder gui;
    std::unique_ptr<anvil::WindowBridge> bridge;
};

TEST_F(WindowBridgeTest, EverythingFromManyThreadsArrivesInOrderOnTheGuiThread) {
    constexpr int kThreads = 4;
    constexpr int kLines = 3000;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([this, t] {
            std::string line;
            for (int n = 0; n < kLines; ++n) {
                line = std::to_string(t) + " " + std::to_string(n) + "\n";
                bridge->status(line);
                line.assign("overwritten at once\n"); // the request carried its own copy
                if (n % 500 == 0) bridge->menusChanged();
            }
        });
    for (std::thread& w : workers)
        w.join();
    std::size_t expected = 0;
    for (int t = 0; t < kThreads; ++t)
        for (int n = 0; n < kLines; ++n)
            expected += std::to_string(t).size() + std::to_string(n).size() + 2;
    ASSERT_TRUE(waitUntil([&] { return gui.statusText.size() >= expected; }));
    bridge->drain(); // anything left over would show now
    EXPECT_FALSE(gui.offThread);

    // A thread not yet seen starts at 0, so each thread's first line must be number 0 and every
    // later one must be one more than the last.
    std::map<int, int> next;
    std::istringstream in(gui.statusText);
    int thread, n, lines = 0;
    while (in >> thread >> n) {
        ASSERT_EQ(n, next[thread]) << "thread " << thread << " out of order";
        ++next[thread];
        ++lines;
    }
    EXPECT_EQ(lines, kThreads * kLines) << "no line was dropped";
    EXPECT_EQ(gui.statusText.find("overwritten"), std::string::npos);
}

TEST_F(WindowBridgeTest, WorkerWaitsForTheBoxAfterWhatCameBefore) {
    std::atomic<int> answer{0};
    std::atomic<bool> textDone{false};
    std::string text;
    // messageBox keeps the worker waiting until the box is answered, so resultsText runs only
    // after that, and textDone marks both as finished.
    std::thread worker([&] {
        bridge->status("before\n");
        answer = bridge->messageBox("Really?", "Question", common::mb::YesNo);
        text = bridge->resultsText();
        textDone = true;
    });
    ASSERT_TRUE(waitUntil([&] { return textDone.load(); }));
    worker.join();
    EXPECT_EQ(answer, common::mb::IdYes);
    EXPECT_EQ(text, "the results");
    ASSERT_GE(gui.calls.size(), 2u);
    // The status sent before the box must reach the window ahead of it.
    EXPECT_EQ(gui.calls[0], (std::pair<std::string, std::string>{"S", "before\n"}));
    EXPECT_EQ(gui.calls[1], (std::pair<std::string, std::string>{"BOX", "Question:Really?"}));
    EXPECT_FALSE(gui.offThread);
}

TEST_F(WindowBridgeTest, CallsOnTheGuiThreadKeepTheirOrder) {
    bridge->status("queued first\n");
    bridge->clearResults();
    // Requests made on the GUI thread are queued as well, not carried out at once.
    EXPECT_TRUE(gui.calls.empty()) << "nothing is done behind the caller's back";
    // A box asked for on the GUI thread first passes on what was queued before it, then shows the
    // box and returns its answer directly.
    EXPECT_EQ(bridge->messageBox("t", "c", common::mb::Ok), common::mb::IdYes);
    ASSERT_EQ(gui.calls.size(), 3u);
    EXPECT_EQ(gui.calls[0].first, "S");
    EXPECT_EQ(gui.calls[1].first, "CR");
    EXPECT_EQ(gui.calls[2].first, "BOX");
}

TEST_F(WindowBridgeTest, ClosingAnswersAWaitingWorkerWithTheFirstButton) {
    struct Case {
        int style;
        int answer;
    };
    // Each style paired with its first button: Ok, Retry and Yes.
    const Case cases[] = {{common::mb::OkCancel, common::mb::IdOk},
                          {common::mb::RetryCancel, common::mb::IdRetry},
                          {common::mb::YesNoCancel, common::mb::IdYes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Each case gets a fresh window, owner and bridge, so nothing queued in one case carries
        // over to the next.
        GuiRecorder silent;
        QObject owner;
        anvil::WindowBridge closing(silent, &owner);
        std::atomic<int> answer{-1};
        std::thread worker([&] { answer = closing.messageBox("t", "c", c.style); });
        {
            // While the pump is paused the box stays queued, so queued() reaching 1 shows that the
            // worker is waiting on it.
            testing_support::PumpPaused unanswered; // the GUI thread never takes the box up
            EXPECT_TRUE(waitUntil([&] { return closing.queued() == 1; })) << "no box came";
        }
        // Closing answers the waiting box with its style's first button and lets the worker go;
        // the box never reaches the window, so silent records nothing.
        closing.close();
        worker.join(); // would hang if the worker were left waiting
        EXPECT_EQ(answer, c.answer);
        EXPECT_TRUE(silent.calls.empty());
    }
}

} // namespace

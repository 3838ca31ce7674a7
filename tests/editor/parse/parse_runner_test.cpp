// The parse runner: the capture's writer (line ends, its own offset, the full buffer) and whole
// runs of real shell commands (the captured stream, exit codes, stopping, a grandchild holding
// the pipe, endless output, a session that cannot start, the temporary copy).
#include "editor/parse/parse_runner.h"

#include "editor/files/file_session.h"
#include "editor/files/parse_command.h"
#include "temp_dir.h"
#include "test_editor.h"
#include "wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include <csignal>

namespace {

using namespace quillet;
using editor_testing::escaped;
using editor_testing::TestEditor;

std::string errorBytes(const Editor& ed) {
    const TextBuffer& b = ed.buffers[kErrorBuffer];
    return std::string(b.text, b.length - 1);
}

// The buffer is whole: the EOF character last, the line count its LF bytes.
void expectWhole(const Editor& ed) {
    const TextBuffer& b = ed.buffers[kErrorBuffer];
    ASSERT_GE(b.length, 1u);
    EXPECT_EQ(b.text[b.length - 1], kEofChar);
    EXPECT_EQ(b.lineCount, countByte(b.text, b.length - 1, kLf));
}

TEST(ErrorCapture, StoresPiecesWithCrLfLineEnds) {
    struct Case {
        std::vector<std::string> pieces;
        std::string stored;
    };
    const Case cases[] = {
        {{"a\nb\n"}, "a\r\nb\r\n"},
        {{"a\r\nb"}, "a\r\nb"},                // CR LF stays as it is
        {{"a\r", "\nb\n"}, "a\r\nb\r\n"},       // a pair cut between two reads
        {{"a\n", "\n", "c"}, "a\r\n\r\nc"},     // empty lines
        {{"x\ry\n"}, "x\ry\r\n"},               // a lone CR is kept
        {{""}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(escaped(c.stored));
        TestEditor te;
        ErrorCapture capture(te.ed);
        capture.begin();
        for (const std::string& piece : c.pieces)
            EXPECT_TRUE(capture.append(piece));
        EXPECT_EQ(escaped(errorBytes(te.ed)), escaped(c.stored));
        expectWhole(te.ed);
        EXPECT_EQ(capture.finish(), !c.stored.empty());
    }
}

TEST(ErrorCapture, WritesAtItsOwnOffsetWhateverTheCursorDoes) {
    TestEditor te;
    te.load("old output\nwith two lines", kErrorBuffer);
    ErrorCapture capture(te.ed);
    capture.begin(); // the old text goes
    capture.append("first\n");
    TextBuffer& b = te.ed.buffers[kErrorBuffer];
    b.cursor = 2; // the user moves the cursor while the output arrives
    b.cursorLine = 1;
    capture.append("second\n");
    EXPECT_EQ(errorBytes(te.ed), "first\r\nsecond\r\n");
    EXPECT_EQ(b.cursor, 2u);
    ASSERT_TRUE(capture.finish());
    EXPECT_EQ(b.cursor, 0u);
    EXPECT_EQ(te.ed.files[kErrorBuffer].modificationCount, 1u);
}

TEST(ErrorCapture, AFullBufferKeepsWhatFitsAndRefusesTheRest) {
    TestEditor te(256 * 1024);
    ErrorCapture capture(te.ed);
    capture.begin();
    const std::string piece(4096, 'x');
    std::uint64_t offered = 0;
    while (capture.append(piece) && offered < 100'000'000)
        offered += piece.size();
    EXPECT_TRUE(capture.full());
    EXPECT_FALSE(capture.append("more\n"));
    expectWhole(te.ed);
    const TextBuffer& b = te.ed.buffers[kErrorBuffer];
    EXPECT_LT(b.committed, 256u * 1024);
    EXPECT_GT(b.length, 128u * 1024); // it was filled, not given up early
    // Nothing was asked of the window from the capture thread.
    EXPECT_EQ(te.ui.boxes(), std::vector<std::string>{});
}

TEST(ErrorCapture, AFullBufferEndsWithItsLastWholeLine) {
    const std::vector<std::string> pieces = {"\n\n\n\n\n\n\n", "a.c:1: message\n", "no line end "};
    for (const std::string& piece : pieces) {
        SCOPED_TRACE(escaped(piece));
        TestEditor te(64 * 1024);
        ErrorCapture capture(te.ed);
        capture.begin();
        capture.append("first line\n");
        while (capture.append(piece))
            ;
        const std::string stored = errorBytes(te.ed);
        ASSERT_GE(stored.size(), 2u);
        EXPECT_EQ(stored.substr(stored.size() - 2), "\r\n");
        expectWhole(te.ed);
    }
}

// Records the runner's notices and lets a test wait for the end of a run.
class Recorder : public ParseEvents {
public:
    void parseStarted() override {
        std::lock_guard<std::mutex> lock(mutex);
        started = true;
    }
    void parseOutput() override {}
    void parseEnded(const ParseEnd& e) override {
        std::lock_guard<std::mutex> lock(mutex);
        end = e;
        ended = true;
        changed.notify_all();
    }
    // Waits for the end; a run that never ends fails the test instead of hanging it.
    bool waitForEnd() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::minutes(2), [this] { return ended; });
    }
    bool waitForStart() {
        return testing_support::waitUntil([this] {
            std::lock_guard<std::mutex> lock(mutex);
            return started;
        });
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool ended = false;
    ParseEnd end;
};

class ParseRunnerTest : public ::testing::Test {
protected:
    ParseEnd run(const std::string& command, bool standardError = true) {
        ParseRequest request{command, dir.path(), standardError};
        EXPECT_TRUE(runner.start(request));
        EXPECT_TRUE(recorder.waitForEnd());
        EXPECT_FALSE(running.load());
        return recorder.end;
    }

    testing_support::TempDir dir;
    TestEditor te{1 << 20};
    FileSession session = makeFileSession();
    Recorder recorder;
    std::atomic<bool> running{false};
    ParseRunner runner{te.ed, session, recorder, running};
};

TEST_F(ParseRunnerTest, CapturesTheChosenStreamAndReportsTheExitCode) {
    struct Case {
        const char* command;
        bool standardError;
        std::string stored;
        int result;
    };
    const Case cases[] = {
        {"echo out; echo err >&2; exit 2", true, "err\r\n", 2},
        {"echo out; echo err >&2", false, "out\r\n", 0},
        {"printf 'a.c:1:2: error: x\\nlast'; exit 1", false, "a.c:1:2: error: x\r\nlast", 1},
        {"no-such-compiler-here a.c", true, "", 127}, // the shell's words, checked below
        {"exit 0", true, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        recorder.ended = false;
        ParseEnd end = run(c.command, c.standardError);
        EXPECT_EQ(end.startCode, 0);
        EXPECT_EQ(end.result, c.result);
        EXPECT_FALSE(end.full);
        expectWhole(te.ed);
        const std::string stored = errorBytes(te.ed);
        if (c.result == 127) {
            EXPECT_NE(stored.find("not found"), std::string::npos) << stored;
        } else {
            EXPECT_EQ(escaped(stored), escaped(c.stored));
        }
        EXPECT_EQ(end.output, !stored.empty());
    }
}

TEST_F(ParseRunnerTest, RunsInTheFolderItIsGiven) {
    EXPECT_EQ(run("pwd >&2").result, 0);
    EXPECT_EQ(errorBytes(te.ed),
              std::filesystem::canonical(dir.path()).string() + "\r\n");
}

// The process id a command wrote into `path`.
pid_t pidIn(const std::string& path) {
    return static_cast<pid_t>(std::stol(testing_support::readFile(path)));
}

TEST_F(ParseRunnerTest, EndsWhenTheCommandEndsEvenIfAGrandchildHoldsThePipe) {
    const std::string pidFile = dir.file("grandchild");
    ParseEnd end = run("sleep 300 >&2 & echo $! > '" + pidFile + "'; echo started >&2");
    EXPECT_EQ(end.result, 0);
    EXPECT_EQ(errorBytes(te.ed), "started\r\n");
    const pid_t grandchild = pidIn(pidFile);
    // It still runs, and the capture did not wait for it.
    EXPECT_FALSE(testing_support::processGone(grandchild));
    ::kill(grandchild, SIGKILL);
}

TEST_F(ParseRunnerTest, StopEndsTheWholeProcessGroup) {
    const std::string pidFile = dir.file("grandchild");
    ParseRequest request{"sleep 300 & echo $! > '" + pidFile + "'; echo go >&2; wait",
                         dir.path(), true};
    ASSERT_TRUE(runner.start(request));
    ASSERT_TRUE(recorder.waitForStart());
    // The shell has written the grandchild's id once its output arrives.
    ASSERT_TRUE(testing_support::waitUntil([&] {
        EditorLock::Guard guard(te.ed.lock);
        return !errorBytes(te.ed).empty();
    }));
    EXPECT_TRUE(running.load());
    EXPECT_FALSE(runner.start(request)); // one run at a time
    runner.stop();
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_TRUE(recorder.end.stopped);
    EXPECT_GE(recorder.end.result, 128);
    EXPECT_TRUE(testing_support::waitProcessGone(pidIn(pidFile)));
}

TEST_F(ParseRunnerTest, EndlessOutputFillsTheBufferAndEndsTheRun) {
    ParseEnd end = run("yes 'x.c:1: error: again' >&2");
    EXPECT_TRUE(end.full);
    EXPECT_TRUE(end.output);
    expectWhole(te.ed);
    EXPECT_LT(te.ed.buffers[kErrorBuffer].committed, 1u << 20);
}

TEST_F(ParseRunnerTest, ASessionThatCannotStartLeavesTheErrorBufferAlone) {
    te.load("earlier output", kErrorBuffer);
    ParseRequest request{"true", dir.file("no such folder"), true};
    ASSERT_TRUE(runner.start(request));
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_NE(recorder.end.startCode, 0);
    EXPECT_FALSE(recorder.started);
    EXPECT_EQ(errorBytes(te.ed), "earlier output");
}

TEST_F(ParseRunnerTest, TheTemporaryCopyGoesWhenTheRunEnds) {
    const std::string copy = dir.write("QLETcopy.c", "int x;\n");
    session.temporaryCopy.path = copy;
    run("true");
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_TRUE(session.temporaryCopy.path.empty());
}

TEST_F(ParseRunnerTest, ShutDownStopsARunAndSkipsItsSignal) {
    ParseRequest request{"echo go >&2; sleep 300", dir.path(), true};
    ASSERT_TRUE(runner.start(request));
    ASSERT_TRUE(recorder.waitForStart());
    runner.shutDown(); // returns once the capture thread has ended
    EXPECT_FALSE(running.load());
    EXPECT_TRUE(recorder.ended);
    EXPECT_TRUE(recorder.end.aborted);
    EXPECT_FALSE(runner.start(request)); // nothing starts after shut-down
}

} // namespace

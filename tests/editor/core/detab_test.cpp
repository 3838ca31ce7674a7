// De-Tab All: tabs to spaces by columns, batches, stopping, progress, refusal, the worker thread.
#include "editor/core/detab.h"

#include "editor/core/editor.h"
#include "editor/core/line_model.h"
#include "editor/core/undo_recorder.h"
#include "test_editor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace quillet;
using editor_testing::TestEditor;

// The expansion done plainly, one byte at a time (columns count UTF-8 characters).
std::string expanded(const std::string& text, std::uint32_t size) {
    // The reference expansion the long tests compare against: it walks the bytes once, tracks the
    // display column, and does not depend on detabAll.
    std::string out;
    std::uint32_t col = 0;
    for (unsigned char c : text) {
        if (c == '\t') {
            // The gap reaches the next multiple of size. For example, with size 4, column 2 gives
            // 2 spaces. A tab already at column 4 gives 4 - 0 = 4 spaces, so a tab always moves at
            // least one column.
            std::uint32_t gap = size - col % size;
            out.append(gap, ' ');
            col += gap;
            continue;
        }
        out.push_back(static_cast<char>(c));
        // A newline resets the column. UTF-8 continuation bytes (10xxxxxx) add no column, so the
        // two-byte é counts as one.
        if (c == '\n')
            col = 0;
        else if ((c & 0xC0) != 0x80)
            ++col;
    }
    return out;
}

// Records only how many times undo history is reset, so the test can require exactly one reset per
// walk.
class CountingRecorder : public NoUndoRecorder {
public:
    int resets = 0;
    void resetUndo() override { ++resets; }
};

TEST(Detab, TabsBecomeSpacesToTheirStops) {
    // For example, "a\t\tb" at size 8 gives 7 spaces to reach column 8 and then 8 more. Size 1
    // turns each tab into a single space.
    struct Case {
        std::string in;
        std::uint32_t size;
        std::string out;
    } cases[] = {
        {"ab\tc\nabcd\te\n\tx", 4, "ab  c\nabcd    e\n    x"},
        {"\xC3\xA9\tx", 4, "\xC3\xA9   x"},
        {"a\t\tb", 8, "a               b"},
        {"a\tb", 1, "a b"},
        {"no tabs\n", 4, "no tabs\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(editor_testing::escaped(c.in));
        TestEditor t;
        CountingRecorder undo;
        t.ed.undo = &undo;
        // The cursor starts after the text. The expected "|" + out shows that the walk leaves the
        // cursor at offset 0.
        t.load(c.in + "|");
        // A selection is made active first, so the later check can show that the walk drops it.
        t.ed.buf().selectionActive = 1;
        std::uint32_t lines = t.ed.buf().lineCount;
        std::atomic<bool> stop{false};
        DetabResult r = detabAll(t.ed, c.size, stop);
        EXPECT_EQ(r.rc, 0u);
        EXPECT_FALSE(r.stopped);
        EXPECT_EQ(t.shown(), "|" + c.out);
        // Tabs only turn into spaces, so no line end is added or removed.
        EXPECT_EQ(t.ed.buf().lineCount, lines);
        EXPECT_EQ(t.ed.buf().selectionActive, 0u);
        // Each expanded tab counts as one modification. The case without tabs therefore expects 0.
        EXPECT_EQ(t.ed.files[kEditBuffer].modificationCount, std::int32_t(r.tabsExpanded));
        EXPECT_EQ(undo.resets, 1) << "De-Tab All cannot be undone";
        EXPECT_EQ(t.broken(), "");
    }
}

TEST(Detab, ATabSizeOutsideItsRangeIsRefused) {
    // 0 and 513 lie just outside the sizes 1 to 512 that the line model test accepts.
    for (std::uint32_t size : {0u, 513u}) {
        TestEditor t;
        t.load("a\tb");
        std::atomic<bool> stop{false};
        EXPECT_EQ(detabAll(t.ed, size, stop).rc, platform::rc::InvalidParameter);
        // A refused size leaves the bytes untouched.
        EXPECT_EQ(t.bytes(), "a\tb");
    }
}

// Every line holds two tabs, so 150000 lines give 300000 tabs. The 0 to 6 leading x's put the
// first tab at varying columns, and the trailing é checks that continuation bytes are not counted.
std::string tabbedText(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += std::string(i % 7, 'x') + "\t" + std::to_string(i) + "\t;\xC3\xA9\n";
    return text;
}

TEST(Detab, LongTextsGoInBatchesWithProgress) {
    // 32 MiB leaves room for about 3 MB of text plus the spaces the tabs grow into.
    TestEditor t(32 << 20);
    std::string text = tabbedText(150000); // about 3 MB: several batches
    t.load(text);
    std::vector<std::uint32_t> reached;
    std::atomic<bool> stop{false};
    // Every report carries the line reached and a count of 150000.
    DetabResult r = detabAll(t.ed, 4, stop, [&](std::uint32_t line, std::uint32_t count) {
        EXPECT_EQ(count, 150000u);
        reached.push_back(line);
    });
    EXPECT_EQ(r.rc, 0u);
    EXPECT_EQ(r.tabsExpanded, 300000u);
    TestEditor expected(32 << 20);
    expected.load(expanded(text, 4));
    // The expected text goes through the same load, so line ends are stored alike on both sides.
    EXPECT_EQ(t.bytes(), expected.bytes());
    ASSERT_GT(reached.size(), 2u);
    EXPECT_TRUE(std::is_sorted(reached.begin(), reached.end()));
    EXPECT_EQ(reached.back(), 150001u);
    EXPECT_EQ(t.broken(), "");
}

TEST(Detab, TheStopFlagEndsTheWalkBetweenBatches) {
    TestEditor t(32 << 20);
    t.load(tabbedText(150000));
    std::atomic<bool> stop{false};
    // The first progress report raises the flag, so the walk ends after its first batch with some
    // but not all tabs expanded, and the text is still consistent.
    DetabResult r = detabAll(t.ed, 4, stop, [&](std::uint32_t, std::uint32_t) { stop = true; });
    EXPECT_TRUE(r.stopped);
    EXPECT_GT(r.tabsExpanded, 0u);
    EXPECT_LT(r.tabsExpanded, 300000u);
    EXPECT_EQ(t.broken(), "");
}

TEST(Detab, ARefusedCommitStopsWithTheTextWhole) {
    // 60000 x's, CR LF and 1000 tabs fit in 64 KiB. At size 8, each tab starts a stop and becomes
    // 8 spaces, so 60002 + 8000 bytes would exceed 65536.
    TestEditor t(64 * 1024);
    std::string text = std::string(60000, 'x') + "\n" + std::string(1000, '\t');
    t.load(text);
    std::atomic<bool> stop{false};
    DetabResult r = detabAll(t.ed, 8, stop);
    EXPECT_EQ(r.rc, platform::rc::NotEnoughMemory);
    // Not one tab was expanded, and the LF is stored as CR LF.
    EXPECT_EQ(t.bytes(), std::string(60000, 'x') + "\r\n" + std::string(1000, '\t'));
    // The refusal is reported in exactly one message box.
    EXPECT_EQ(t.ui.boxes().size(), 1u);
    EXPECT_EQ(t.broken(), "");
}

TEST(Detab, WorkerRunsBesideAReaderUnderTheLock) {
    TestEditor t(32 << 20);
    std::string text = tabbedText(150000);
    t.load(text);
    DetabWorker worker(t.ed);
    std::atomic<bool> finished{false};
    std::atomic<std::uint32_t> lastLine{0};
    // start takes the tab size, a progress callback and a completion callback, and returns true
    // when a walk begins.
    ASSERT_TRUE(worker.start(
        4, [&](std::uint32_t line, std::uint32_t) { lastLine = line; },
        [&](const DetabResult&) { finished = true; }));
    // While a walk runs, a second start is refused.
    EXPECT_FALSE(worker.start(4)) << "one walk at a time";
    // The painter's side: reads the buffer under the lock while the worker changes it.
    int reads = 0;
    // Each pass takes the lock the way a painter would. Holding it, the buffer must still end with
    // the EOF character, and the editor's flag must show the worker as running unless it has
    // already ended.
    while (worker.running()) {
        EditorLock::Guard guard(t.ed.lock);
        const TextBuffer& b = t.ed.buf();
        EXPECT_EQ(b.text[b.length - 1], kEofChar);
        EXPECT_TRUE(t.ed.workerRunning || !worker.running());
        ++reads;
    }
    worker.wait();
    // By the time wait returns, the completion callback has run and the editor's running flag is
    // cleared.
    EXPECT_TRUE(finished);
    EXPECT_FALSE(t.ed.workerRunning);
    EXPECT_EQ(worker.result().tabsExpanded, 300000u);
    EXPECT_EQ(lastLine.load(), 150001u);
    EXPECT_GT(reads, 0);
    TestEditor expected(32 << 20);
    expected.load(expanded(text, 4));
    EXPECT_EQ(t.bytes(), expected.bytes());
}

TEST(Detab, AWorkerStoppedByItsOwnerEndsCleanly) {
    TestEditor t(32 << 20);
    t.load(tabbedText(150000));
    {
        DetabWorker worker(t.ed);
        ASSERT_TRUE(worker.start(4));
        // Stopping right after start may end the walk at any batch, so the checks only require the
        // flag cleared and the text consistent.
        worker.stop();
    } // the destructor waits for the thread
    EXPECT_FALSE(t.ed.workerRunning);
    EXPECT_EQ(t.broken(), "");
}

} // namespace

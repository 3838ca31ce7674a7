// The buffer's storage with its gap: random edit sequences against a plain string, the gap's
// bookkeeping, and memory refusals while the gap is open.
#include "editor/core/buffer_invariants.h"
#include "editor/core/editing.h"
#include "editor/core/line_model.h"
#include "editor/core/text_changes.h"
#include "test_editor.h"
#include "text_storage_model.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace quillet;
using editor_testing::TestEditor;

// The buffer's bytes read through the gap, without closing it.
std::string readAcrossGap(const TextBuffer& b) {
    std::string out;
    for (Offset i = 0; i < b.length; ++i)
        out.push_back(b.text.byteAt(i));
    return out;
}

TEST(TextStorage, RandomEditsMatchAPlainString) {
    for (std::uint32_t seed : {1u, 2u, 3u, 17u, 99u, 2024u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TestEditor t;
        t.load("first line\nsecond|\n\nthird\tline\n");
        editor_testing::StorageModel model(t.ed);
        editor_testing::Random random{seed};
        for (int step = 0; step < 400; ++step) {
            std::string failure = model.step(random);
            ASSERT_EQ(failure, "") << "step " << step;
            // The gap stays open between steps: the invariants (which read the whole text) are
            // checked now and then, so most steps run on a text with its gap in the middle.
            if (step % 50 == 49) {
                ASSERT_EQ(t.broken(), "") << "step " << step;
            }
        }
        EXPECT_EQ(t.broken(), "");
        EXPECT_EQ(t.bytes() + kEofChar, model.text());
    }
}

TEST(TextStorage, TheGapStaysAtTheLastEditAndReadersSeeTheText) {
    TestEditor t;
    t.load("alpha beta\ngamma|\ndelta");
    TextBuffer& b = t.ed.buf();
    ASSERT_EQ(insertText(t.ed, 1, "XY"), platform::rc::NoError);
    EXPECT_GT(b.text.gapSize(), 0u);
    // Character steps around the cursor may push it a few bytes aside, never further.
    EXPECT_LE(b.text.gapAt(), b.cursor + 4);
    EXPECT_GE(b.text.gapAt() + 4, b.cursor);
    moveCursorTo(t.ed, 3);
    ASSERT_EQ(deleteCharacter(t.ed, true, b.cursor), platform::rc::NoError);
    EXPECT_EQ(b.text.gapAt(), 3u);
    const std::string expected = "alpa beta\r\ngammaXY\r\ndelta\x1a";
    EXPECT_EQ(readAcrossGap(b), expected);
    // Line measures read across the gap without closing it.
    EXPECT_EQ(countLineEnds(b.text, 0, b.length), 2u);
    EXPECT_EQ(lineStartBefore(b.text, 16), 11u);
    EXPECT_EQ(lineEndFrom(b.text, 11, b.length), 18u);
    EXPECT_GT(b.text.gapSize(), 0u);
    EXPECT_EQ(t.broken(), "");
    // A whole-text reader gets one block.
    EXPECT_EQ(std::string(static_cast<const char*>(b.text), b.length), expected);
    EXPECT_EQ(b.text.gapSize(), 0u);
}

TEST(TextStorage, ARangeReaderMovesTheGapOnlyOutOfItsRange) {
    TestEditor t;
    t.load("0123456789|abcdefghij");
    TextBuffer& b = t.ed.buf();
    ASSERT_EQ(insertText(t.ed, 1, "+"), platform::rc::NoError);
    ASSERT_EQ(b.text.gapAt(), 11u);
    struct Case {
        Offset lo, hi, gapAfter;
    } cases[] = {
        {0, 5, 11},   // before the gap: nothing moves
        {15, 21, 11}, // after it: nothing moves
        {9, 12, 12},  // holds it, nearer its end: the gap goes there
        {10, 20, 10}, // nearer its start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
        const char* base = b.text.over(c.lo, c.hi);
        EXPECT_EQ(std::string(base + c.lo, c.hi - c.lo),
                  std::string("0123456789+abcdefghij").substr(c.lo, c.hi - c.lo));
        EXPECT_EQ(b.text.gapAt(), c.gapAfter);
    }
}

TEST(TextStorage, ALargeDeleteGivesItsMemoryBack) {
    TestEditor t(8 << 20);
    t.load(std::string(3 << 20, 'x') + "|");
    TextBuffer& b = t.ed.buf();
    const std::uint32_t before = b.committed;
    editor_testing::highlight(t.ed, 10, b.length - 11);
    ASSERT_TRUE(deleteSelection(t.ed));
    EXPECT_EQ(b.length, 21u);
    EXPECT_LT(b.committed, before / 2);
    EXPECT_GE(b.committed, usedBytes(b));
    EXPECT_EQ(t.bytes(), std::string(20, 'x'));
}

TEST(TextStorage, OutOfMemoryWhileTheGapMustGrowLeavesTheTextAsItWas) {
    TestEditor t(64 * 1024);
    t.load("abc\ndef|\nghi");
    TextBuffer& b = t.ed.buf();
    // An edit in the middle leaves the gap there, holding the spare committed bytes.
    ASSERT_EQ(insertText(t.ed, 1, "12"), platform::rc::NoError);
    moveCursorTo(t.ed, 2);
    ASSERT_EQ(insertText(t.ed, 1, "-"), platform::rc::NoError);
    ASSERT_GT(b.text.gapSize(), 0u);
    const std::string before = editor_testing::dump(t.ed, kEditBuffer);
    const Offset gapAt = b.text.gapAt();
    t.ed.textRegion(kEditBuffer).failCommitsWith(platform::rc::NotEnoughMemory);
    t.ui.events.clear();
    // More than the gap holds: the commit is refused with the usual box and nothing moves.
    EXPECT_EQ(insertText(t.ed, 9000, "ab"), platform::rc::NotEnoughMemory);
    EXPECT_EQ(t.ui.boxes(), std::vector<std::string>{
                                "UNTITLED | " + systemErrorText(platform::rc::NotEnoughMemory)});
    EXPECT_EQ(b.text.gapAt(), gapAt);
    EXPECT_EQ(editor_testing::dump(t.ed, kEditBuffer), before);
    // An edit the gap can hold needs no commit and moves the gap to where it is made.
    moveCursorTo(t.ed, 9);
    EXPECT_EQ(insertText(t.ed, 1, "Z"), platform::rc::NoError);
    EXPECT_EQ(b.text.gapAt(), 10u);
    EXPECT_EQ(t.shown(), "ab-c\ndefZ|12\nghi");
    EXPECT_EQ(t.broken(), "");
}

} // namespace

// Jump marks: setting, clearing, walking, shifting with inserted and removed lines, stored values.
#include "editor/core/jump_marks.h"

#include "editor/core/editing.h"
#include "editor/core/editor.h"
#include "editor/core/key_compositions.h"
#include "editor/core/line_model.h"
#include "test_editor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace quillet;
using editor_testing::TestEditor;

// Only the first count entries of lines are marks. Entries past count are not read.
std::vector<std::uint32_t> marksOf(const JumpMarks& marks) {
    return {marks.lines.begin(), marks.lines.begin() + marks.count};
}

// Marks each line from its start, then returns the cursor to where it was, so only the marks
// change.
void markLines(TestEditor& t, std::initializer_list<std::uint32_t> lines) {
    Offset saved = t.ed.buf().cursor;
    for (std::uint32_t line : lines) {
        moveCursorTo(t.ed, offsetOfLine(t.ed, line));
        setJumpMark(t.ed);
    }
    moveCursorTo(t.ed, saved);
}

TEST(JumpMarks, SetClearAndWalk) {
    TestEditor t;
    t.load(std::string(20, '\n'));
    markLines(t, {7, 3, 12});
    // Marks are kept in ascending line order whatever order they were set in.
    EXPECT_EQ(marksOf(t.ed.jumpMarks), (std::vector<std::uint32_t>{3, 7, 12}));
    EXPECT_TRUE(t.ed.jumpMarks.changed);
    moveCursorTo(t.ed, offsetOfLine(t.ed, 7));
    EXPECT_FALSE(setJumpMark(t.ed)) << "a marked line stays marked once";
    EXPECT_EQ(nextJumpMark(t.ed), 12u);
    EXPECT_EQ(previousJumpMark(t.ed), 3u);
    EXPECT_TRUE(clearJumpMark(t.ed));
    EXPECT_EQ(marksOf(t.ed.jumpMarks), (std::vector<std::uint32_t>{3, 12}));
    // Clearing a mark moves the later marks down and zeroes the entry freed past count.
    EXPECT_EQ(t.ed.jumpMarks.lines[2], 0u);
    moveCursorTo(t.ed, offsetOfLine(t.ed, 15));
    // When there is no mark after it or before it, the walk returns the cursor's own line, here 15
    // and then 2.
    EXPECT_EQ(nextJumpMark(t.ed), 15u) << "no later mark: the cursor line";
    moveCursorTo(t.ed, offsetOfLine(t.ed, 2));
    EXPECT_EQ(previousJumpMark(t.ed), 2u);
    EXPECT_FALSE(clearJumpMark(t.ed));
}

TEST(JumpMarks, AtMost128AndNoneOnTheErrorBuffer) {
    TestEditor t(2 << 20);
    t.load(std::string(200, '\n'));
    for (std::uint32_t line = 1; line <= 130; ++line) {
        moveCursorTo(t.ed, offsetOfLine(t.ed, line));
        setJumpMark(t.ed);
    }
    EXPECT_EQ(t.ed.jumpMarks.count, 128u);
    EXPECT_EQ(t.ed.jumpMarks.lines[127], 128u);
    t.ed.current = kErrorBuffer;
    t.load("a\nb\nc", kErrorBuffer);
    // While the error buffer is current, marks can't be set or cleared, and nextJumpMark returns
    // the cursor line, 1.
    EXPECT_FALSE(setJumpMark(t.ed));
    EXPECT_FALSE(clearJumpMark(t.ed));
    EXPECT_EQ(nextJumpMark(t.ed), 1u);
    // A shift while the error buffer is current leaves the stored marks as they were.
    shiftMarksForInsert(t.ed, 1, 5);
    EXPECT_EQ(t.ed.jumpMarks.lines[0], 1u);
}

TEST(JumpMarks, ShiftForInsert) {
    struct Case {
        std::uint32_t line, n, column;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {5, 1, 0, {3, 6, 10}}, // at column 0 the marked line itself moves down
        {5, 1, 2, {3, 5, 10}}, // elsewhere it stays
        {5, 3, 2, {3, 5, 12}},
        {20, 1, 0, {3, 5, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + "+" + std::to_string(c.n) + " col " +
                     std::to_string(c.column));
        JumpMarks marks;
        assignJumpMarks(marks, std::vector<std::uint32_t>{3, 5, 9});
        shiftMarksForInsert(marks, c.line, c.n, c.column);
        EXPECT_EQ(marksOf(marks), c.expected);
        EXPECT_TRUE(marks.changed);
    }
}

TEST(JumpMarks, ShiftForDelete) {
    struct Case {
        std::uint32_t line, n, column;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {5, 2, 3, {3, 5, 7, 10}},    // marks on the removed lines go, later ones move up
        {5, 2, 0, {3, 7, 10}},       // from column 0 the line's own mark goes too
        {5, 1, 3, {3, 5, 8, 11}},    // 6 lands on the marked 5: one mark remains
        {5, 0, 0, {3, 5, 6, 9, 12}}, // no line end removed: nothing moves
        {1, 20, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + "-" + std::to_string(c.n) + " col " +
                     std::to_string(c.column));
        JumpMarks marks;
        assignJumpMarks(marks, std::vector<std::uint32_t>{3, 5, 6, 9, 12});
        shiftMarksForDelete(marks, c.line, c.n, c.column);
        EXPECT_EQ(marksOf(marks), c.expected);
    }
}

TEST(JumpMarks, StoredValuesAreCleaned) {
    JumpMarks marks;
    // Zeros are dropped and duplicates merged, the values are sorted, and entries past the first
    // 128 are ignored, so {9, 0, 4, 9, 2} gives {2, 4, 9}.
    std::vector<std::uint32_t> stored(200, 0);
    stored[0] = 9;
    stored[1] = 0;
    stored[2] = 4;
    stored[3] = 9;
    stored[4] = 2;
    stored[150] = 7; // beyond the first 128 entries
    assignJumpMarks(marks, stored);
    EXPECT_EQ(marksOf(marks), (std::vector<std::uint32_t>{2, 4, 9}));
    // Assigning stored values does not set changed.
    EXPECT_FALSE(marks.changed);
    EXPECT_TRUE(isJumpMarked(marks, 4));
    EXPECT_FALSE(isJumpMarked(marks, 3));
}

TEST(JumpMarks, AnOvertypedLineEndMovesTheMarkOnlyFromColumn0) {
    struct Case {
        Offset column;
        std::uint32_t mark;
    } cases[] = {{0, 3}, {1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        TestEditor t;
        t.ed.insertMode = false;
        t.ed.settings &= ~setting::kAutoIndent;
        t.load("a\nbcd\ne");
        markLines(t, {2});
        moveCursorTo(t.ed, offsetOfLine(t.ed, 2) + c.column);
        typeEnter(t.ed);
        EXPECT_EQ(marksOf(t.ed.jumpMarks), std::vector<std::uint32_t>{c.mark});
        EXPECT_EQ(t.broken(), "");
    }
}

TEST(JumpMarks, FollowTheirLinesThroughEditing) {
    TestEditor t;
    t.ed.settings &= ~setting::kAutoIndent;
    t.load("a\nbb\nc\nd");
    markLines(t, {2, 4});
    moveCursorTo(t.ed, offsetOfLine(t.ed, 2));
    typeEnter(t.ed); // at column 0: the marked text moves down
    EXPECT_EQ(marksOf(t.ed.jumpMarks), (std::vector<std::uint32_t>{3, 5}));
    moveCursorTo(t.ed, offsetOfLine(t.ed, 3) + 1);
    typeEnter(t.ed); // inside the line: the mark stays with its start
    EXPECT_EQ(marksOf(t.ed.jumpMarks), (std::vector<std::uint32_t>{3, 6}));
    EXPECT_EQ(t.shown(), "a\n\nb\n|b\nc\nd");
    // Deleting a block of two line ends from the middle of line 3.
    TextBuffer& b = t.ed.buf();
    b.selectionStart = offsetOfLine(t.ed, 3) + 1;
    b.selectionEnd = offsetOfLine(t.ed, 5);
    b.selectionActive = 1;
    EXPECT_TRUE(deleteSelection(t.ed));
    EXPECT_EQ(t.shown(), "a\n\nb|c\nd");
    EXPECT_EQ(marksOf(t.ed.jumpMarks), (std::vector<std::uint32_t>{3, 4}));
    EXPECT_EQ(t.broken(), "");
}

} // namespace

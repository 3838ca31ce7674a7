// The line model: line offsets, cursor moves with their counters, display columns and tab steps.
#include "editor/core/line_model.h"

#include "editor/core/editor.h"
#include "test_editor.h"

#include <gtest/gtest.h>

namespace {

using namespace quillet;
using editor_testing::TestEditor;

TEST(LineModel, OffsetOfLine) {
    TestEditor t;
    t.load("ab\ncd\n\nef");
    struct Case {
        std::uint32_t line;
        Offset expected;
    } cases[] = {{0, 0}, {1, 0}, {2, 4}, {3, 8}, {4, 10}, {5, 12}, {100, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(offsetOfLine(t.ed, c.line), c.expected);
    }
    t.load("");
    // Empty text has only the EOF character, at offset 0.
    EXPECT_EQ(offsetOfLine(t.ed, 3), 0u);
    t.load("x\n");
    // "x" CR LF puts the EOF character at offset 3.
    EXPECT_EQ(offsetOfLine(t.ed, 2), 3u); // the empty last line starts at the EOF character
}

TEST(LineModel, OffsetOfLineSkipsBlocksOfLines) {
    TestEditor t(4 << 20);
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "line " + std::to_string(i) + "\n";
    t.load(text);
    Offset at = offsetOfLine(t.ed, 76544);
    EXPECT_EQ(std::string(t.ed.buf().text + at, 11), "line 76543\r");
}

TEST(LineModel, MoveCursorKeepsLineColumnAndBrackets) {
    TestEditor t;
    // Stored as { a ( CR LF b ) [ c CR LF ] } EOF, with the second CR at 9, the "]" at 11 and the
    // EOF character at 13.
    t.load("{a(\nb)[c\n]}");
    struct Case {
        Offset target;
        Offset cursor;
        std::uint32_t line, column;
    } cases[] = {
        {6, 6, 2, 1},   // on ")"
        {4, 3, 1, 3},   // the LF of a pair: onto its CR
        {11, 11, 3, 0}, // forward over two line ends
        {99, 13, 3, 2}, // beyond the text: the EOF character
        {1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        moveCursorTo(t.ed, c.target);
        const TextBuffer& b = t.ed.buf();
        EXPECT_EQ(b.cursor, c.cursor);
        EXPECT_EQ(b.cursorLine, c.line);
        EXPECT_EQ(b.column, c.column);
        EXPECT_EQ(t.broken(), "");
    }
    moveCursorTo(t.ed, 0);
    // With the cursor at offset 0 there is no text before it, so every counter is zero.
    EXPECT_EQ(bracketBalance(t.ed, kEditBuffer).counters, (std::array<std::uint32_t, 6>{}));
}

TEST(LineModel, BracketBalanceReadsTheTextBeforeTheCursor) {
    TestEditor t;
    // Stored as { ( CR LF [ x ] CR LF ) EOF. At 7 the "[" is closed, and at 10 the ")" has closed
    // the "(", leaving only "{".
    t.load("{(\n[x]\n)");
    struct Case {
        Offset target;
        std::array<std::uint32_t, 6> expected; // { } ( ) [ ]
    } cases[] = {
        {2, {1, 0, 1, 0, 0, 0}},  {5, {1, 0, 1, 0, 1, 0}}, {7, {1, 0, 1, 0, 0, 0}},
        {10, {1, 0, 0, 0, 0, 0}}, {1, {1, 0, 0, 0, 0, 0}}, {0, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        moveCursorTo(t.ed, c.target);
        EXPECT_EQ(bracketBalance(t.ed, kEditBuffer).counters, c.expected);
    }
}

TEST(LineModel, SingleBracketsCountTheirPartnerBackwards) {
    BracketBalance balance;
    // Uncounting "(" adds to the ")" counter rather than lowering "(", and "x" is ignored.
    // Normalising then cancels the pair: 2 openers and 1 closer leave 1 opener and no closer.
    countBracket(balance, '(');
    countBracket(balance, '(');
    uncountBracket(balance, '(');
    countBracket(balance, 'x');
    EXPECT_EQ(balance.counters[kOpenParen], 2u);
    EXPECT_EQ(balance.counters[kCloseParen], 1u);
    normaliseBrackets(balance);
    EXPECT_EQ(balance.counters[kOpenParen], 1u);
    EXPECT_EQ(balance.counters[kCloseParen], 0u);
    // Closers in excess stay on their side.
    BracketBalance closers;
    // With no openers to cancel them, the two "]" and the one "}" stay counted as closers.
    countBrackets(closers, "]]}", 3);
    EXPECT_EQ(closers.counters, (std::array<std::uint32_t, 6>{0, 1, 0, 0, 0, 2}));
}

TEST(LineModel, CursorNeverRestsInsideAUtf8Character) {
    TestEditor t;
    t.load("a\xE2\x82\xAC"
           "b");
    // The euro sign occupies bytes 1 to 3, so targets 2 and 3 fall back to its start at 1.
    moveCursorTo(t.ed, 2);
    EXPECT_EQ(t.ed.buf().cursor, 1u);
    moveCursorTo(t.ed, 3);
    EXPECT_EQ(t.ed.buf().cursor, 1u);
    moveCursorTo(t.ed, 4);
    EXPECT_EQ(t.ed.buf().column, 4u); // columns stay byte counts
    // Code page 850 bytes are characters of their own.
    t.load("a\xE2\x82\xAC"
           "b",
           kEditBuffer, TextEncoding::Cp850);
    moveCursorTo(t.ed, 2);
    // Under code page 850, every offset is a character boundary, so 2 is kept.
    EXPECT_EQ(t.ed.buf().cursor, 2u);
}

TEST(LineModel, DisplayColumns) {
    TestEditor t;
    // Bytes: tab 0, a 1, b 2, tab 3, c 4, é 5 to 6, tab 7, x 8. With true tabs at size 4, é is one
    // column in UTF-8 but two in code page 850, and either way the third tab reaches 12. Without
    // true tabs each tab counts one column, so 8 bytes give 7 columns in UTF-8.
    t.load("\tab\tc\xC3\xA9\tx");
    setTabSize(t.ed, 4);
    struct Case {
        bool trueTabs;
        TextEncoding encoding;
        std::uint32_t bytes, expected;
    } cases[] = {
        {true, TextEncoding::Utf8, 0, 0},   {true, TextEncoding::Utf8, 1, 4},
        {true, TextEncoding::Utf8, 3, 6},   {true, TextEncoding::Utf8, 4, 8},
        {true, TextEncoding::Utf8, 7, 10},  {true, TextEncoding::Utf8, 8, 12},
        {false, TextEncoding::Utf8, 8, 7},  {false, TextEncoding::Cp850, 8, 8},
        {true, TextEncoding::Cp850, 8, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + (c.trueTabs ? " true tabs" : " no tabs"));
        t.ed.settings = c.trueTabs ? (t.ed.settings | setting::kTrueTabs)
                                   : (t.ed.settings & ~setting::kTrueTabs);
        t.ed.files[kEditBuffer].encoding = c.encoding;
        EXPECT_EQ(displayColumn(t.ed, 0, c.bytes), c.expected);
    }
}

TEST(LineModel, TabSizeOutsideItsRangeIsNeverUsed) {
    TestEditor t;
    struct Case {
        std::uint32_t size;
        bool accepted;
        std::uint32_t stepFrom3;
    } cases[] = {{4, true, 1},  {1, true, 1},    {512, true, 509},
                 {0, false, 5}, {513, false, 5}, {0xFFFFFFFF, false, 5}};
    // The size is reset to the default before each case. Refused sizes leave it in force, and its
    // step of 5 from column 3 shows a stop at 8. Size 512 steps 509 from column 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        t.ed.tabSize = kDefaultTabSize;
        EXPECT_EQ(setTabSize(t.ed, c.size), c.accepted);
        EXPECT_EQ(tabStepAfter(t.ed, 3), c.stepFrom3);
    }
    // Even a size stored directly is not used when out of range.
    t.ed.tabSize = 0;
    // Even when tabSize is written directly, an out-of-range value is replaced by the default in
    // use.
    EXPECT_EQ(workingTabSize(t.ed), kDefaultTabSize);
    EXPECT_EQ(tabStepAfter(t.ed, 0), kDefaultTabSize);
}

TEST(LineModel, ColumnAndLineEnd) {
    TestEditor t;
    t.load("ab\ncd|ef\ngh");
    // The cursor sits after "cd" on its line, with "ef" still left before the line end.
    EXPECT_EQ(columnOfCursor(t.ed), 2u);
    EXPECT_EQ(distanceToLineEnd(t.ed), 2u);
    t.load("ab\ncd\ngh|");
    // At the EOF character the distance to the line end is 0.
    EXPECT_EQ(distanceToLineEnd(t.ed), 0u);
}

} // namespace

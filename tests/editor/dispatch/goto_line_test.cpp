// Goto Line: the line and column adjustments and their results, the dialog's field, and the
// buffer it acts on.
#include "editor/dispatch/goto_line.h"

#include "editor/dispatch/commands.h"

#include "commands_fixture.h"

namespace {

using namespace quillet;
using dispatch_testing::DispatchTest;

struct GotoCase {
    const char* text;
    std::uint32_t line;
    std::uint32_t column;
    std::uint32_t result;
    const char* after;
};

TEST_F(DispatchTest, GotoLineColumnAdjustsAndReports) {
    const GotoCase cases[] = {
        {"ab\ncde\nf\n", 2, 1, goto_result::kDone, "ab\nc|de\nf\n"},
        {"ab\ncde\nf\n", 2, 3, goto_result::kDone, "ab\ncde|\nf\n"},
        {"ab\ncde\nf\n", 2, 9, goto_result::kColumnClamped, "ab\ncde|\nf\n"},
        {"ab\ncde\nf\n", 0, 1, goto_result::kLineZero, "a|b\ncde\nf\n"},
        // The empty line after the final line end is not a line to go to.
        {"ab\ncde\nf\n", 4, 0, goto_result::kLineBeyondEnd, "ab\ncde\n|f\n"},
        {"ab\ncde\nf\n", 99, 0, goto_result::kLineBeyondEnd, "ab\ncde\n|f\n"},
        // Without a final line end the last line is reachable.
        {"ab\ncd", 2, 1, goto_result::kDone, "ab\nc|d"},
        {"ab\ncd", 3, 1, goto_result::kLineBeyondEnd, "ab\nc|d"},
        {"abc", 2, 1, goto_result::kLineBeyondEnd, "a|bc"},
        {"\n", 2, 0, goto_result::kLineBeyondEnd, "|\n"},
        // The last adjustment made is the one reported.
        {"ab\ncd", 0, 7, goto_result::kColumnClamped, "ab|\ncd"},
        {"", 5, 5, goto_result::kColumnClamped, "|"},
    };
    for (const GotoCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.line) + "," +
                     std::to_string(c.column));
        load(c.text);
        EXPECT_EQ(gotoLineColumn(ed, kEditBuffer, c.line, c.column), c.result);
        EXPECT_EQ(state(), c.after);
        EXPECT_EQ(ed.buf().wantedColumn, ed.buf().column);
    }
}

TEST_F(DispatchTest, GotoLineShowsTheLineAndColumn) {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += std::string(i, 'x') + "\n";
    load(text);
    gotoLineColumn(ed, kEditBuffer, 90, 80);
    EXPECT_EQ(ed.buf().cursorLine, 90u);
    EXPECT_LE(ed.buf().topLine, 90u);
    EXPECT_GT(ed.buf().topLine + ed.scroll.visibleLines, 90u);
    EXPECT_LE(ed.buf().leftColumn, 80u);
    EXPECT_GE(ed.buf().leftColumn + ed.scroll.visibleColumns, 80u);
}

TEST_F(DispatchTest, TheDialogTakesLineAndColumnAndRemembersThem) {
    load("one\ntwo\nthree\n");
    EXPECT_EQ(gotoLineField(d), "");
    EXPECT_EQ(acceptGotoLine(d, " 3 , 2 "), goto_result::kDone);
    EXPECT_EQ(state(), "one\ntwo\nth|ree\n");
    EXPECT_EQ(gotoLineField(d), " 3 , 2 ");
    EXPECT_EQ(acceptGotoLine(d, "2"), goto_result::kDone);
    EXPECT_EQ(state(), "one\n|two\nthree\n");
    for (const char* bad : {"", "x", "1 2", "1,", ",2", "-1", "1,2,3", "99999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(acceptGotoLine(d, bad), std::nullopt);
    }
    EXPECT_EQ(gotoLineField(d), "2");
}

TEST_F(DispatchTest, TheDialogMovesTheBufferShownAndTheLinkTheEditBuffer) {
    load("one\ntwo\n");
    te.load("e1\ne2\ne3\n", kErrorBuffer);
    dispatchCommand(d, cmd::ViewErrors);
    ASSERT_EQ(ed.current, kErrorBuffer);
    acceptGotoLine(d, "3");
    EXPECT_EQ(ed.buffers[kErrorBuffer].cursorLine, 3u);
    EXPECT_EQ(ed.buffers[kEditBuffer].cursorLine, 1u);

    // The edit link and option G act on the edit buffer; the error buffer stays in view.
    gotoLineColumn(ed, kEditBuffer, 2, 0);
    EXPECT_EQ(ed.current, kErrorBuffer);
    EXPECT_EQ(ed.buffers[kEditBuffer].cursorLine, 2u);
    EXPECT_EQ(ed.buffers[kErrorBuffer].cursorLine, 3u);
}

} // namespace

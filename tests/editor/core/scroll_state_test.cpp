// Scrolling: the 16-bit scroll-bar scale, keeping lines and columns in view, scrolling at the ends.
#include "editor/core/scroll_state.h"

#include "editor/core/editor.h"
#include "editor/core/line_model.h"
#include "test_editor.h"

#include <gtest/gtest.h>

namespace {

using namespace quillet;
using editor_testing::TestEditor;

// Gives n lines "l1\n" to "ln\n". The text ends with a line end, so it has n line ends.
std::string lines(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "l" + std::to_string(i + 1) + "\n";
    return text;
}

TEST(ScrollState, ScaleKeepsPositionsIn16Bits) {
    struct Case {
        int lineEnds;
        std::uint32_t scale, range, pageSize;
    } cases[] = {
        {32767, 1, 32767, 23}, {32768, 2, 16384, 11}, {100000, 4, 25000, 5}, {10, 1, 10, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineEnds);
        // 2 MiB leaves room for 100000 line ends stored as CR LF.
        TestEditor t(2 << 20);
        t.load(std::string(c.lineEnds, '\n'));
        const ScrollState& s = t.ed.scroll;
        EXPECT_EQ(s.scale, c.scale);
        EXPECT_EQ(s.range, c.range);
        EXPECT_EQ(s.pageSize, c.pageSize);
        EXPECT_EQ(s.sliderPosition, 0u);
    }
}

TEST(ScrollState, EnsureLineVisibleScrollsJustEnough) {
    TestEditor t;
    t.ed.scroll.visibleLines = 5;
    t.load(lines(20));
    TextBuffer& b = t.ed.buf();
    ensureLineVisible(t.ed, 10);
    EXPECT_EQ(b.topLine, 6u);
    EXPECT_EQ(b.topOffset, offsetOfLine(t.ed, 6));
    EXPECT_EQ(t.ed.scroll.sliderPosition, 5u);
    EXPECT_EQ(t.ed.scroll.repaint, Repaint::WholeWindow);
    t.ed.scroll.repaint = Repaint::CursorOnly;
    // A line already in view changes neither the top nor the repaint request.
    ensureLineVisible(t.ed, 8); // already shown
    EXPECT_EQ(b.topLine, 6u);
    EXPECT_EQ(t.ed.scroll.repaint, Repaint::CursorOnly);
    ensureLineVisible(t.ed, 2);
    EXPECT_EQ(b.topLine, 2u);
    EXPECT_EQ(b.topOffset, offsetOfLine(t.ed, 2));
    EXPECT_EQ(t.broken(), "");
}

TEST(ScrollState, ScrollingStopsAtBothEnds) {
    TestEditor t;
    // The text is stored as "a\r\nb\r\nc" followed by EOF, so lines start at offsets 0, 3 and 6,
    // and the EOF character is at 7.
    t.load("a\nb\nc");
    TextBuffer& b = t.ed.buf();
    scrollUpLines(t.ed, 3);
    EXPECT_EQ(b.topLine, 1u);
    EXPECT_EQ(b.topOffset, 0u);
    scrollDownLines(t.ed, 2);
    EXPECT_EQ(b.topLine, 3u);
    EXPECT_EQ(b.topOffset, 6u);
    // From the last line one more step reaches the EOF character and stays there.
    scrollDownLines(t.ed, 1);
    EXPECT_EQ(b.topLine, 3u);
    EXPECT_EQ(b.topOffset, 7u);
    scrollDownLines(t.ed, 5);
    EXPECT_EQ(b.topOffset, 7u);
    scrollUpLines(t.ed, 1);
    EXPECT_EQ(b.topLine, 2u);
    EXPECT_EQ(b.topOffset, 3u);
}

TEST(ScrollState, CursorColumnVisibleAndMaxColumn) {
    TestEditor t;
    t.ed.scroll.visibleColumns = 10;
    t.load(std::string(600, 'x'));
    TextBuffer& b = t.ed.buf();
    // With 10 visible columns, the left column moves to 15 so the cursor sits at the right edge.
    moveCursorTo(t.ed, 25);
    b.wantedColumn = b.column;
    ensureCursorColumnVisible(t.ed);
    EXPECT_EQ(b.leftColumn, 15u);
    // maxColumn does not drop below 512, even though the wanted column is far smaller.
    EXPECT_EQ(t.ed.scroll.maxColumn, 512u);
    moveCursorTo(t.ed, 3);
    ensureCursorColumnVisible(t.ed);
    EXPECT_EQ(b.leftColumn, 3u);
    moveCursorTo(t.ed, 590);
    b.wantedColumn = b.column;
    ensureCursorColumnVisible(t.ed);
    // A wanted column past 512 widens the range to that column. It shrinks back once the wanted
    // column is small again.
    EXPECT_EQ(t.ed.scroll.maxColumn, 590u);
    b.wantedColumn = 0; // back to the start of a line: the range shrinks again
    ensureCursorColumnVisible(t.ed);
    EXPECT_EQ(t.ed.scroll.maxColumn, 512u);
}

} // namespace

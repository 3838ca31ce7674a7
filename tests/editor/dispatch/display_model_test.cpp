// The display model: the rows and runs drawn for text, tabs, the block, jump marks, UTF-8 and code
// page 850; the cursor's place and shape; pointer positions as offsets; the scroll bars.
#include "editor/dispatch/display_model.h"

#include "editor/core/editing.h"
#include "editor/core/editor.h"
#include "editor/core/jump_marks.h"
#include "editor/core/line_model.h"
#include "editor/core/scroll_state.h"
#include "editor/dispatch/display_glyphs.h"
#include "editor/dispatch/display_scroll.h"

#include "commands_fixture.h"

namespace {

using namespace quillet;
using dispatch_testing::DispatchTest;

// Ten text rows of forty whole columns, cells of 10 x 20 pixels.
constexpr CellMetrics kMetrics{10, 20, 10, 41 * 10 + 5, 11 * 20 + 7};

// A row as "cell:glyphs" per run, a '*' after a selected run, "#" in front of a marked row.
std::string describe(const DisplayRow& row) {
    std::string out = row.marked ? "#" : "";
    for (const DisplayRun& run : row.runs) {
        if (!out.empty() && out != "#") out += ' ';
        out +=
            std::to_string(run.cell) + ":" + glyphsToUtf8(run.glyphs) + (run.selected ? "*" : "");
    }
    return out;
}

class DisplayTest : public DispatchTest {
public:
    std::vector<std::string> rows(bool focus = true) {
        frame = layoutFrame(ed, kMetrics, focus);
        std::vector<std::string> out;
        for (const DisplayRow& row : frame.rows)
            out.push_back(describe(row));
        return out;
    }
    DisplayFrame frame;
};

using Rows = std::vector<std::string>;

TEST_F(DisplayTest, MetricsLeaveTheBottomRowToTheStatusLine) {
    EXPECT_EQ(visibleLinesFor(kMetrics), 10u);
    EXPECT_EQ(visibleColumnsFor(kMetrics), 40u);
    EXPECT_EQ(visibleLinesFor({10, 20, 10, 100, 39}), 0u);
}

struct RowCase {
    const char* text;
    Rows rows;
};

TEST_F(DisplayTest, RowsShowRunsTheBlockAndTheCellAfterALineEnd) {
    const RowCase cases[] = {
        {"ab\ncd|", {"0:ab ", "0:cd"}},
        {"ab\ncd\n|", {"0:ab ", "0:cd ", ""}},
        // A block that takes in the line end shows one highlighted cell after the line.
        {"a[b\nc]|d", {"0:a 1:b *", "0:c* 1:d"}},
        {"a[b]|\ncd", {"0:a 1:b* 2: ", "0:cd"}},
        {"[|ab]", {"0:ab*"}},
        {"|", {""}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.text);
        load(c.text);
        EXPECT_EQ(rows(), c.rows);
    }
}

TEST_F(DisplayTest, TabsAreGapsToTheTabStopOrOneGlyph) {
    setTabSize(ed, 4);
    load("a\tb\n\t|x");
    ed.expandTabs = true;
    EXPECT_EQ(rows(), (Rows{"0:a   b ", "0:    x"}));
    ed.expandTabs = false;
    EXPECT_EQ(rows(), (Rows{"0:a\u25CBb ", "0:\u25CBx"}));
    // A tab cut by the left edge shows only its part in view.
    ed.expandTabs = true;
    ed.buf().leftColumn = 2;
    EXPECT_EQ(rows(), (Rows{"0:  b ", "0:  x"}));
}

TEST_F(DisplayTest, JumpMarkedRowsHaveTheMarkBackgroundInTheEditBufferOnly) {
    load("one\ntwo\nthree|");
    moveCursorTo(ed, offsetOfLine(ed, 2));
    setJumpMark(ed);
    EXPECT_EQ(rows(), (Rows{"0:one ", "#0:two ", "0:three"}));
    EXPECT_TRUE(droppedColourIsMarkColour(ed));
    moveCursorTo(ed, 0);
    EXPECT_FALSE(droppedColourIsMarkColour(ed));

    te.load("e1\ne2\ne3", kErrorBuffer);
    ed.current = kErrorBuffer;
    EXPECT_EQ(rows(), (Rows{"0:e1 ", "0:e2 ", "0:e3"}));
}

TEST_F(DisplayTest, EveryCharacterIsOneCell) {
    // UTF-8: a character of two bytes, an invalid byte, a control byte.
    load("\xC3\xA9\xFF\x10x|");
    EXPECT_EQ(rows(), (Rows{"0:\u00E9\uFFFD\u25BAx"}));
    EXPECT_EQ(frame.cursor.cell, 4u);
    moveCursorTo(ed, 2);
    rows();
    EXPECT_EQ(frame.cursor.cell, 1u);

    // Code page 850: the PC glyphs.
    load("\x10\x82\xAF\x7F\x01|", TextEncoding::Cp850);
    EXPECT_EQ(rows(), (Rows{"0:\u25BA\u00E9\u00BB\u2302\u263A"}));
}

TEST_F(DisplayTest, TheGlyphTableCoversEveryByte) {
    const auto& table = cp850GlyphTable();
    EXPECT_EQ(table[0x10], U'\u25BA');
    EXPECT_EQ(table[0x1A], U'\u2192');
    EXPECT_EQ(table['A'], U'A');
    EXPECT_EQ(table[0x82], U'\u00E9');
    EXPECT_EQ(table[0xAF], U'\u00BB');
    for (unsigned b = 0x20; b < 0x100; ++b) {
        if (b == 0x7F) continue;
        EXPECT_EQ(unicodeToCp850(table[b]), int(b)) << b;
    }
}

TEST_F(DisplayTest, HorizontalScrollingAndLongLines) {
    std::string line(100, 'x');
    line[45] = 'y';
    load(line + "\nab|");
    EXPECT_EQ(rows(), (Rows{"0:" + std::string(41, 'x'), "0:ab"}));
    ed.buf().leftColumn = 40;
    EXPECT_EQ(rows(), (Rows{"0:xxxxxyxxx" + std::string(32, 'x'), ""}));
    EXPECT_FALSE(frame.cursor.inView);
    ed.buf().leftColumn = 99;
    EXPECT_EQ(rows(), (Rows{"0:x ", ""}));
}

// The cells of a row, from its first cell: each glyph, and "*" after a selected one.
std::u32string cellsOf(const DisplayRow& row) {
    std::u32string cells;
    for (const DisplayRun& run : row.runs)
        for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
            std::size_t at = 2 * (run.cell + i);
            if (cells.size() < at + 2) cells.resize(at + 2, U'.');
            cells[at] = run.glyphs[i];
            cells[at + 1] = run.selected ? U'*' : U' ';
        }
    return cells;
}

// Scrolled right, a row shows exactly the cells of the whole row from the left column on, and
// the cursor sits in the same cell: what lies left of the window is counted, not drawn, and the
// count agrees with the drawing for tabs (expanded or not), UTF-8 characters, stray bytes,
// control bytes and code page 850, with the gap of the last edit inside the line and a block
// across the window's edge.
TEST_F(DisplayTest, ScrolledRowsAreTheWholeRowsCellsFromTheLeftColumn) {
    struct Case {
        std::string line;
        TextEncoding encoding;
        bool expandTabs;
    };
    std::string mixed;
    for (int i = 0; i < 6; ++i)
        mixed += "ab\tc\xC3\xA9" "d\xE2\x82\xAC\xFF\x10" "e\t\tfg";
    const Case cases[] = {
        {mixed, TextEncoding::Utf8, true},
        {mixed, TextEncoding::Utf8, false},
        {mixed, TextEncoding::Cp850, true},
        {std::string(120, 'x') + "\tend", TextEncoding::Utf8, true},
    };
    // Wide enough for every whole row.
    const CellMetrics wide{10, 20, 10, 2001 * 10 + 5, 11 * 20 + 7};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        load(c.line + "\nnext|", c.encoding);
        setTabSize(ed, 4);
        ed.expandTabs = c.expandTabs;
        // An edit in the middle of the line leaves the gap there; a block crosses the window.
        moveCursorTo(ed, 20);
        ASSERT_EQ(insertText(ed, 1, "Z"), platform::rc::NoError);
        ed.buf().selectionStart = 30;
        ed.buf().selectionEnd = 45;
        ed.buf().selectionActive = 1;
        for (Offset cursor : {Offset(0), Offset(21), Offset(47), ed.buf().length - 6}) {
            moveCursorTo(ed, cursor);
            ed.buf().leftColumn = 0;
            const DisplayFrame whole = layoutFrame(ed, wide, true);
            ASSERT_FALSE(whole.rows.empty());
            const std::u32string all = cellsOf(whole.rows[0]);
            ASSERT_TRUE(whole.cursor.inView);
            const std::uint32_t cursorColumn = whole.cursor.cell;
            for (std::uint32_t left = 0; 2 * left <= all.size() + 4; ++left) {
                SCOPED_TRACE(testing::Message() << "cursor " << cursor << ", left " << left);
                ed.buf().leftColumn = left;
                const DisplayFrame part = layoutFrame(ed, kMetrics, true);
                const std::u32string expected =
                    2 * left < all.size() ? all.substr(2 * left, 2 * 41) : std::u32string();
                EXPECT_TRUE(cellsOf(part.rows[0]) == expected)
                    << glyphsToUtf8(cellsOf(part.rows[0])) << " | " << glyphsToUtf8(expected);
                const bool inView = cursorColumn >= left && cursorColumn - left < 41;
                EXPECT_EQ(part.cursor.inView, inView);
                if (inView) {
                    EXPECT_EQ(part.cursor.cell, cursorColumn - left);
                }
            }
        }
    }
}

TEST_F(DisplayTest, RowsStartAtTheTopLineAndStopAtTheStatusRow) {
    std::string text;
    for (int i = 1; i <= 30; ++i)
        text += "l" + std::to_string(i) + "\n";
    load(text);
    scrollDownLines(ed, 5);
    Rows shown = rows();
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown.front(), "0:l6 ");
    EXPECT_EQ(shown.back(), "0:l15 ");
    EXPECT_EQ(frame.rows.front().line, 6u);
    EXPECT_FALSE(frame.cursor.inView); // the cursor is on line 1
    EXPECT_EQ(frame.statusTop, kMetrics.clientHeight - kMetrics.lineHeight);
}

TEST_F(DisplayTest, TheCursorIsABarInInsertModeAndAFrameInOvertype) {
    load("ab\nc|d");
    rows(true);
    EXPECT_TRUE(frame.cursor.visible);
    EXPECT_EQ(frame.cursor.row, 1u);
    EXPECT_EQ(frame.cursor.x, kLeftMargin + 10);
    EXPECT_EQ(frame.cursor.y, 20);
    EXPECT_EQ(frame.cursor.width, 2);
    EXPECT_EQ(frame.cursor.height, 20);
    EXPECT_FALSE(frame.cursor.frame);
    ed.insertMode = false;
    rows(true);
    EXPECT_EQ(frame.cursor.width, 11);
    EXPECT_TRUE(frame.cursor.frame);
    rows(false);
    EXPECT_TRUE(frame.cursor.inView);
    EXPECT_FALSE(frame.cursor.visible); // no focus, no cursor
}

TEST_F(DisplayTest, ABufferBeingLoadedPaintsNothing) {
    load("ab|");
    ed.buf().length = 0;
    EXPECT_FALSE(paintWindow(ed, d.mouse, kMetrics, true).painted);
    EXPECT_FALSE(verticalScroll(ed, ScrollCommand::LineForward));
    ed.buf().length = 3;
}

TEST_F(DisplayTest, APaintSetsTheWindowsSizeAndGivesStatusAndBars) {
    load("ab|");
    ed.scroll.visibleLines = 3;
    DisplayFrame painted = paintWindow(ed, d.mouse, kMetrics, true);
    EXPECT_EQ(ed.scroll.visibleLines, 10u);
    EXPECT_EQ(ed.scroll.visibleColumns, 40u);
    EXPECT_EQ(painted.statusLine.substr(painted.statusLine.find("INS")),
              "INS  Display Line: 1 Cursor[V, H]: 1, 2  @ 2 Brackets:");
    EXPECT_EQ(painted.scrollBars.horizontal.pageSize, 40u);
    EXPECT_FALSE(painted.repaintAgain);
}

struct PointCase {
    int x;
    int y;
    Offset offset;
};

TEST_F(DisplayTest, PointerPositionsBecomeOffsets) {
    load("abc\ndefgh\nij|");
    const PointCase cases[] = {
        {4, 5, 0},     // the left edge of a
        {8, 5, 0},     // the left half of a
        {13, 5, 1},    // the right half of a: the place before b
        {200, 5, 3},   // right of the line: its line end
        {25, 25, 7},   // second row, third cell: f
        {0, -30, 0},   // above the window: the first row
        {25, 100, 14}, // below the text: the EOF character
        {25, 215, 14}, // the status row: the last text row, here below the text
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(offsetAtPoint(ed, kMetrics, c.x, c.y), c.offset);
    }
    ed.buf().leftColumn = 2; // scrolled: the first cell shows c
    EXPECT_EQ(offsetAtPoint(ed, kMetrics, 6, 5), 2u);
    ed.buf().leftColumn = 0;
    load("\xC3\xA9x\xC3\xA9|"); // UTF-8: cells are characters
    EXPECT_EQ(offsetAtPoint(ed, kMetrics, 24, 5), 3u);
}

TEST_F(DisplayTest, VerticalScrollBarCommandsAndScale) {
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "x\n";
    load(text);
    EXPECT_TRUE(verticalScroll(ed, ScrollCommand::PageForward));
    EXPECT_EQ(ed.buf().topLine, 9u); // a page of ten lines less two
    verticalScroll(ed, ScrollCommand::LineBack);
    EXPECT_EQ(ed.buf().topLine, 8u);
    verticalScroll(ed, ScrollCommand::SliderPosition, 29);
    EXPECT_EQ(ed.buf().topLine, 30u);
    ScrollBars bars = scrollBarSettings(ed);
    EXPECT_EQ(bars.vertical.position, 29u);
    EXPECT_EQ(bars.vertical.maximum, 50u);
    EXPECT_EQ(bars.vertical.pageSize, 9u);
    verticalScroll(ed, ScrollCommand::SliderTrack, 0);
    EXPECT_EQ(ed.buf().topLine, 1u);
    EXPECT_EQ(ed.buf().cursor, 0u); // scrolling leaves the cursor

    // 32768 line ends: positions on a scale of 2.
    std::string big;
    for (int i = 0; i < 32768; ++i)
        big += "\n";
    load(big);
    bars = scrollBarSettings(ed);
    EXPECT_EQ(ed.scroll.scale, 2u);
    EXPECT_EQ(bars.vertical.maximum, 16384u);
    verticalScroll(ed, ScrollCommand::SliderPosition, 100);
    EXPECT_EQ(ed.buf().topLine, 201u);
    EXPECT_EQ(scrollBarSettings(ed).vertical.position, 99u);
}

TEST_F(DisplayTest, HorizontalScrollBarCommands) {
    load("ab|");
    ed.scroll.maxColumn = 20;
    TextBuffer& b = ed.buf();
    EXPECT_FALSE(horizontalScroll(ed, ScrollCommand::LineBack));
    horizontalScroll(ed, ScrollCommand::PageForward);
    horizontalScroll(ed, ScrollCommand::PageForward);
    EXPECT_EQ(b.leftColumn, 16u);
    horizontalScroll(ed, ScrollCommand::PageForward);
    EXPECT_EQ(b.leftColumn, 20u);
    EXPECT_FALSE(horizontalScroll(ed, ScrollCommand::LineForward));
    horizontalScroll(ed, ScrollCommand::PageBack);
    EXPECT_EQ(b.leftColumn, 12u);
    EXPECT_FALSE(horizontalScroll(ed, ScrollCommand::SliderPosition, 21));
    horizontalScroll(ed, ScrollCommand::SliderPosition, 3);
    horizontalScroll(ed, ScrollCommand::PageBack);
    EXPECT_EQ(b.leftColumn, 0u);
    ScrollBars bars = scrollBarSettings(ed);
    EXPECT_EQ(bars.horizontal.maximum, 20u);
}

} // namespace

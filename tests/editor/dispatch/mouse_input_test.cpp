// The mouse through the dispatcher and the paint: clicks, Shift clicks, drags with their block
// and autoscroll, double clicks, the ring, and the script's locks.
#include "editor/dispatch/mouse_input.h"

#include "editor/core/editor.h"
#include "editor/dispatch/display_paint.h"
#include "editor/dispatch/key_dispatch.h"
#include "editor/dispatch/mouse_recorder.h"

#include "commands_fixture.h"

namespace {

using namespace quillet;
using dispatch_testing::DispatchTest;

// Ten text rows of forty columns, cells of 10 x 20 pixels; cell c of row r is at
// (kLeftMargin + 10c, 20r).
constexpr CellMetrics kMetrics{10, 20, 10, 415, 227};

int cellX(int cell) {
    return kLeftMargin + 10 * cell + 2;
}
int rowY(int row) {
    return 20 * row + 5;
}

class MouseTest : public DispatchTest {
public:
    DisplayFrame paint() { return paintClient(d, kMetrics, true); }
};

TEST_F(MouseTest, AClickPlacesTheCursorAndAShiftClickExtendsTheBlock) {
    load("abc\ndefgh|");
    EXPECT_TRUE(mouseButton1Click(d, cellX(1), rowY(0), false));
    paint();
    EXPECT_EQ(state(), "a|bc\ndefgh");
    mouseButton1Click(d, cellX(3), rowY(1), true);
    paint();
    EXPECT_EQ(state(), "a[bc\ndef]|gh");
    EXPECT_EQ(ed.buf().wantedColumn, 3u);
    // A plain click clears the block; a click right of a line lands on its line end.
    mouseButton1Click(d, cellX(30), rowY(0), false);
    paint();
    EXPECT_EQ(state(), "abc|\ndefgh");
    EXPECT_TRUE(d.mouse.empty());
}

TEST_F(MouseTest, ADragHighlightsFromWhereItBegan) {
    load("abcdef\nghij|");
    mouseMotionStart(d, cellX(1), rowY(0));
    EXPECT_TRUE(mouseMove(d, cellX(4), rowY(0)));
    paint(); // the pointer moved before the first paint: the anchor stays at b
    EXPECT_EQ(state(), "a[bcd]|ef\nghij");
    mouseMove(d, cellX(2), rowY(1));
    paint();
    EXPECT_EQ(state(), "a[bcdef\ngh]|ij");
    EXPECT_TRUE(mouseButton1Up(d));
    paint();
    EXPECT_FALSE(d.mouse.dragging);
    EXPECT_TRUE(d.mouse.empty());
    // Once ended, moving the pointer changes nothing.
    EXPECT_FALSE(mouseMove(d, cellX(0), rowY(0)));
    paint();
    EXPECT_EQ(state(), "a[bcdef\ngh]|ij");
}

TEST_F(MouseTest, ADragRestingBelowTheWindowScrollsLineByLine) {
    std::string text;
    for (int i = 1; i <= 30; ++i)
        text += "line" + std::to_string(i) + "\n";
    load(text);
    mouseMotionStart(d, cellX(0), rowY(0));
    mouseMove(d, cellX(2), 20 * 9 + 18); // below the middle of the last text row
    DisplayFrame frame = paint();
    EXPECT_TRUE(frame.repaintAgain);
    EXPECT_EQ(ed.buf().cursorLine, 11u);
    EXPECT_EQ(ed.buf().topLine, 2u);
    EXPECT_EQ(ed.buf().column, 2u);
    EXPECT_EQ(frame.rows.front().line, 2u); // the frame shows the scrolled window
    paint();
    EXPECT_EQ(ed.buf().cursorLine, 12u);
    EXPECT_EQ(ed.buf().topLine, 3u);
    EXPECT_TRUE(ed.buf().selectionActive);
    EXPECT_EQ(ed.buf().selectionStart, 0u);
    EXPECT_EQ(ed.buf().selectionEnd, ed.buf().cursor);

    // Back up near the top edge: one line up per paint.
    mouseMove(d, cellX(0), 3);
    paint();
    EXPECT_EQ(ed.buf().topLine, 2u);
    mouseButton1Up(d);
    EXPECT_FALSE(paint().repaintAgain);
}

TEST_F(MouseTest, ADragAtTheEndOfAShortTextDoesNotScrollOrLoop) {
    load("ab\ncd|");
    mouseMotionStart(d, cellX(0), rowY(0));
    mouseMove(d, cellX(1), 20 * 9 + 18);
    DisplayFrame frame = paint();
    EXPECT_FALSE(frame.repaintAgain);
    EXPECT_EQ(ed.buf().topLine, 1u);
    EXPECT_EQ(state(), "[ab\ncd]|");
}

TEST_F(MouseTest, ADragAtTheSideEdgesScrollsAColumn) {
    load(std::string(100, 'x') + "|");
    ed.buf().leftColumn = 5;
    mouseMotionStart(d, cellX(3), rowY(0));
    mouseMove(d, 2, rowY(0));
    EXPECT_TRUE(paint().repaintAgain);
    EXPECT_EQ(ed.buf().leftColumn, 4u);
    mouseMove(d, kMetrics.clientWidth - 1, rowY(0));
    paint();
    EXPECT_EQ(ed.buf().leftColumn, 5u);
}

TEST_F(MouseTest, ADoubleClickSelectsTheWordAtThePointer) {
    load("one two three|");
    paint();
    mouseButton1Click(d, cellX(5), rowY(0), false);
    EXPECT_TRUE(mouseDoubleClick(d, cellX(5), rowY(0))); // the click is not painted yet
    paint();
    EXPECT_EQ(state(), "one [t|wo ]three");
}

TEST_F(MouseTest, AScriptsRunStateLocksTheMouse) {
    load("abc|");
    ed.scriptRunState = run_lock::kCursor;
    EXPECT_FALSE(mouseButton1Click(d, cellX(0), rowY(0), false));
    EXPECT_FALSE(mouseMotionStart(d, cellX(0), rowY(0)));
    EXPECT_FALSE(mouseDoubleClick(d, cellX(0), rowY(0)));
    ed.scriptRunState = run_lock::kMouseMotion;
    EXPECT_FALSE(mouseMotionStart(d, cellX(0), rowY(0)));
    EXPECT_FALSE(mouseMove(d, cellX(0), rowY(0)));
    EXPECT_FALSE(mouseButton1Up(d));
    EXPECT_TRUE(d.mouse.empty());
    EXPECT_TRUE(showWaitPointer(d, false));
    ed.scriptRunState = 0;
    EXPECT_FALSE(showWaitPointer(d, false));
    EXPECT_TRUE(showWaitPointer(d, true));
}

TEST(MouseRecorder, AFullRingReplacesItsNewestEntry) {
    MouseRecorder mouse;
    for (int i = 0; i < 7; ++i)
        mouse.record(i, 0, MouseState::Click);
    std::vector<int> seen;
    while (std::optional<MouseEntry> e = mouse.pending()) {
        seen.push_back(e->x);
        if (!mouse.consume()) break;
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 6}));
}

TEST_F(MouseTest, EventsRecordedTogetherArePaintedInTurn) {
    load("abcdef|");
    mouseButton1Click(d, cellX(1), rowY(0), false);
    mouseButton1Click(d, cellX(4), rowY(0), true);
    EXPECT_TRUE(paint().repaintAgain);
    EXPECT_EQ(state(), "a|bcdef");
    EXPECT_FALSE(paint().repaintAgain);
    EXPECT_EQ(state(), "a[bcd]|ef");
}

} // namespace

// The edit window's painting, mouse and scroll bars: the status line drawn, runs in UTF-8 and
// code page 850, pointer positions to offsets on a known font, and the colour drop.
#include "app_fixture.h"

#include "editor/app/edit_window.h"
#include "editor/core/display_model.h"
#include "editor/core/editor.h"
#include "editor/core/status_line.h"

#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QScrollBar>
#include <QTest>

namespace {

using app_testing::WindowTest;
using quillet::app::MainWindow;

class DisplayTest : public WindowTest {
protected:
    // The edit window in a known font: DejaVu Sans Mono at 12 points.
    void useKnownFont(MainWindow& window) {
        QFont font("DejaVu Sans Mono");
        font.setPointSize(12);
        ASSERT_EQ(QFontInfo(font).family(), "DejaVu Sans Mono");
        window.editWindow().setTextFont(font);
        paint(window);
    }
    // The middle of cell `column` of text row `row`.
    QPoint cell(MainWindow& window, int column, int row) {
        quillet::CellMetrics m = window.editWindow().metrics();
        return {quillet::kLeftMargin + column * m.cellWidth + m.cellWidth / 4,
                row * m.lineHeight + m.lineHeight / 2};
    }
    QWidget* viewport(MainWindow& window) { return window.editWindow().viewport(); }
};

TEST_F(DisplayTest, StatusLineIsDrawnInTheBottomRow) {
    auto window = openText("{ ( a|");
    paint(*window);
    const quillet::DisplayFrame& frame = window->editWindow().lastFrame();
    EXPECT_EQ(frame.statusLine, "»►INS  Display Line: 1 Cursor[V, H]: 1, 5  @ 5 Brackets: 1{, 1(,");
    // The separating line and the status text are in the foreground colour.
    QImage image = viewport(*window)->grab().toImage();
    int top = frame.statusTop;
    EXPECT_EQ(image.pixelColor(image.width() / 2, top - 1), QColor(Qt::black));
    int dark = 0;
    for (int y = top; y < image.height(); ++y)
        for (int x = 0; x < image.width() / 2; ++x)
            dark += image.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(dark, 50);
    // Overtype and the balanced brackets show at once.
    keys(*window, "Ins ) }");
    paint(*window);
    EXPECT_EQ(window->editWindow().lastFrame().statusLine,
              "»►OVR  Display Line: 1 Cursor[V, H]: 1, 7  @ 7 Brackets:");
}

TEST_F(DisplayTest, Utf8AndCodePage850AreDrawnAsTheirCharacters) {
    auto utf8 = openText("a\xC3\xA9\xE2\x82\xAC\x10|", "utf8.txt");
    paint(*utf8);
    const quillet::DisplayRow& row = utf8->editWindow().lastFrame().rows.at(0);
    ASSERT_FALSE(row.runs.empty());
    EXPECT_EQ(row.runs[0].glyphs.substr(0, 4), U"aé€►"); // one cell each
    auto cp850 = openText("a\x82\xAF\x10|", "cp850.txt");
    paint(*cp850);
    EXPECT_EQ(cp850->editWindow().lastFrame().rows.at(0).runs[0].glyphs.substr(0, 4), U"aé»►");
}

TEST_F(DisplayTest, ClicksBecomeOffsetsOnAKnownFont) {
    struct Case {
        int column, row;
        quillet::Offset expected;
    };
    const Case cases[] = {
        {0, 0, 0},  // "hello" starts at 0
        {3, 0, 3},  //
        {3, 1, 10}, // "world" starts at 7 (after CR LF)
        {40, 0, 5}, // right of the line: its CR
        {2, 9, 12}, // below the text: the EOF character
    };
    auto window = openText("hello\nworld|");
    useKnownFont(*window);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
        QTest::mouseClick(viewport(*window), Qt::LeftButton, {}, cell(*window, c.column, c.row));
        paint(*window);
        EXPECT_EQ(window->editor().buf().cursor, c.expected);
    }
}

TEST_F(DisplayTest, DragsShiftClicksAndDoubleClicksMakeBlocks) {
    auto window = openText("hello world|");
    useKnownFont(*window);
    QWidget* vp = viewport(*window);
    QTest::mousePress(vp, Qt::LeftButton, {}, cell(*window, 1, 0));
    QTest::mouseMove(vp, cell(*window, 4, 0));
    paint(*window);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, cell(*window, 4, 0));
    paint(*window);
    EXPECT_EQ(state(*window), "h[ell]|o world");
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, cell(*window, 8, 0));
    paint(*window);
    EXPECT_EQ(state(*window), "h[ello wo]|rld");
    QTest::mouseDClick(vp, Qt::LeftButton, {}, cell(*window, 8, 0));
    paint(*window);
    EXPECT_EQ(state(*window), "hello [wo|rld]");
}

TEST_F(DisplayTest, ScrollBarsFollowTheTextOnTheirScale) {
    std::string text;
    for (int i = 1; i <= 300; ++i)
        text += "line " + std::to_string(i) + "\n";
    auto window = openText("|" + text);
    keys(*window, "C-End");
    paint(*window);
    QScrollBar* bar = window->editWindow().verticalScrollBar();
    EXPECT_EQ(bar->value(),
              static_cast<int>(window->editWindow().lastFrame().scrollBars.vertical.position));
    EXPECT_GT(bar->value(), 0); // the cursor at the end scrolled the window
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    paint(*window);
    EXPECT_EQ(window->editor().buf().topLine, 1u);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    paint(*window);
    EXPECT_EQ(window->editor().buf().topLine, window->editor().scroll.visibleLines - 1);
}

TEST_F(DisplayTest, ADroppedColourColoursTheBackgroundOrTheMarks) {
    auto window = openText("ab\ncd|");
    window->dropColour(QColor(0x10, 0x20, 0x30));
    const quillet::Settings& s = window->settingsStore().settings();
    EXPECT_EQ(s.colors.background.rgb, 0x102030u);
    EXPECT_TRUE(s.changed);
    keys(*window, "C-j");
    window->dropColour(QColor(0x40, 0x50, 0x60));
    EXPECT_EQ(s.colors.markBackground.rgb, 0x405060u);
    EXPECT_EQ(s.colors.background.rgb, 0x102030u);
    paint(*window);
    QImage image = viewport(*window)->grab().toImage();
    int lineHeight = window->editWindow().metrics().lineHeight;
    EXPECT_EQ(image.pixelColor(image.width() - 5, lineHeight + lineHeight / 2),
              QColor(0x40, 0x50, 0x60)); // the marked second row
    EXPECT_EQ(image.pixelColor(image.width() - 5, lineHeight / 2), QColor(0x10, 0x20, 0x30));
}

} // namespace

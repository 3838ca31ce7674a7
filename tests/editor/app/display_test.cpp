// The edit window's painting, mouse and scroll bars: the status line drawn, runs in UTF-8 and
// code page 850, pointer positions to offsets on a known font, and the colour drop.
#include "app_fixture.h"

#include "editor/app/edit_window.h"
#include "editor/core/editor.h"
#include "editor/dispatch/display_model.h"
#include "editor/dispatch/status_line.h"

#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <vector>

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

// A long run of characters drawn in fonts whose real advance is not a whole pixel: the ink of
// each '!' (the only character reaching above the dots) must lie in its own cell, however far
// along the line it stands.
TEST_F(DisplayTest, EveryCharacterStartsInItsOwnCell) {
    struct Case {
        const char* family;
        int pixelSize;
    };
    const Case cases[] = {
        {"DejaVu Sans Mono", 11}, {"DejaVu Sans Mono", 13}, {"DejaVu Sans Mono", 17},
        {"Noto Mono", 12},        {"Nimbus Mono PS", 15},   {"Noto Sans Mono", 14},
    };
    const int bars[] = {7, 30, 61, 99};
    std::string line(100, '.');
    for (int column : bars)
        line[static_cast<std::size_t>(column)] = '!';
    auto window = openText(line + "\n|");
    window->resize(1600, 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.pixelSize) + "px");
        QFont font(c.family);
        font.setPixelSize(c.pixelSize);
        if (QFontInfo(font).family() != c.family) continue; // not installed here
        window->editWindow().setTextFont(font);
        paint(*window);
        const quillet::CellMetrics m = window->editWindow().metrics();
        QImage image = viewport(*window)->grab().toImage();
        // Above the dots only the bars have ink: the top half of the first row.
        std::vector<int> inkColumns;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 1; y < m.lineHeight / 2; ++y)
                if (image.pixelColor(x, y).lightness() < 160) {
                    inkColumns.push_back(x);
                    break;
                }
        ASSERT_FALSE(inkColumns.empty());
        for (int column : bars) {
            SCOPED_TRACE("column " + std::to_string(column));
            const int left = quillet::kLeftMargin + column * m.cellWidth;
            const int right = left + m.cellWidth;
            // Some ink lies in the cell, and none of the ink next to it strays out of it.
            auto first = std::find_if(inkColumns.begin(), inkColumns.end(),
                                      [&](int x) { return x >= left - m.cellWidth / 2; });
            ASSERT_NE(first, inkColumns.end());
            EXPECT_GE(*first, left);
            EXPECT_LT(*first, right);
            auto last = first;
            while (std::next(last) != inkColumns.end() && *std::next(last) == *last + 1)
                ++last;
            EXPECT_LT(*last, right);
        }
    }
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

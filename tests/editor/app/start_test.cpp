// The windows' start-up work begins once the main window is on the screen (common): boxes it
// shows are then centred over the window where it was placed. It runs once, from the event
// loop, and not at all when the window went first.
#include "common/dialog_placement.h"
#include "qt_fixture.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Lets the event loop run for `ms` milliseconds.
void runEvents(int ms) {
    testing_support::waitUntil([] { return false; }, ms);
}

TEST(StartWhenShown, AShownWindowStartsOnceItIsExposed) {
    testing_support::ensureApplication();
    QWidget window;
    window.resize(300, 200);
    window.show();
    int starts = 0;
    bool exposed = false;
    common::startWhenShown(window, [&] {
        ++starts;
        exposed = window.windowHandle()->isExposed();
    });
    EXPECT_EQ(starts, 0) << "the work starts from the event loop, never inside the call";
    // Past the longest wait: the exposure started it, the wait adds no second start.
    runEvents(1300);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(exposed);
}

TEST(StartWhenShown, AHiddenWindowStartsAtTheNextTurnAndAGoneOneNever) {
    testing_support::ensureApplication();
    QWidget hidden;
    int starts = 0;
    common::startWhenShown(hidden, [&] { ++starts; });
    EXPECT_EQ(starts, 0);
    QApplication::processEvents();
    EXPECT_EQ(starts, 1);

    auto gone = std::make_unique<QWidget>();
    gone->show();
    int goneStarts = 0;
    common::startWhenShown(*gone, [&] { ++goneStarts; });
    gone.reset();
    runEvents(1300);
    EXPECT_EQ(goneStarts, 0);
}

} // namespace

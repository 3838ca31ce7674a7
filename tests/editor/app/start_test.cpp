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

// The window's watch for its exposure has done its work: nothing is left that could start it.
bool watchGone(QWidget& window) {
    return window.findChild<QObject*>("startWhenShown", Qt::FindDirectChildrenOnly) == nullptr;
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
    // The exposure started it, and nothing that could start it a second time is left.
    ASSERT_TRUE(testing_support::waitUntil([&] { return starts > 0 && watchGone(window); }));
    QApplication::processEvents();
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
    gone.reset(); // the watch and its wait go with the window
    QApplication::processEvents();
    EXPECT_EQ(goneStarts, 0);
}

} // namespace

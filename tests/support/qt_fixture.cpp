// One QApplication for all widget tests, and event loops that wait for the worker thread.
#include "qt_fixture.h"

#include <QApplication>
#include <QTimer>

namespace testing_support {

void ensureApplication() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "qt_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    setWaitPump([] { QApplication::processEvents(QEventLoop::AllEvents, 10); });
}

void whenModalShows(const std::function<void(QWidget&)>& action) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            action(*modal);
        }
    });
    poll->start(5);
}

} // namespace testing_support

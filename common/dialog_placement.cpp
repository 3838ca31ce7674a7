// Centring a window on its screen's available area (the desktop's panels left free), and
// starting a main window's work once the window is on the screen.
#include "common/dialog_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace common {

void centreOnScreen(QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    QSize size = window.frameGeometry().size();
    window.move(area.x() + (area.width() - size.width()) / 2,
                area.y() + (area.height() - size.height()) / 2);
}

namespace {

// Watches the window's first exposure; owned by the window.
class ShownWatch : public QObject {
public:
    ShownWatch(QWidget& window, std::function<void()> start)
        : QObject(&window), window_(window), start_(std::move(start)) {
        setObjectName("startWhenShown");
    }

    void arm() {
        QWindow* handle = window_.windowHandle();
        if (!window_.isVisible() || !handle) return begin();
        handle->installEventFilter(this);
        QTimer::singleShot(kLongestWaitMs, this, [this] { begin(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
            begin();
        return false;
    }

private:
    void begin() {
        if (!start_) return;
        if (QWindow* handle = window_.windowHandle()) handle->removeEventFilter(this);
        // From the event loop, as the rest of the window's work; once only: the watch goes, and
        // with it the wait that would otherwise start the work a second time.
        QTimer::singleShot(0, &window_, std::exchange(start_, nullptr));
        deleteLater();
    }

    static constexpr int kLongestWaitMs = 1000;
    QWidget& window_;
    std::function<void()> start_;
};

} // namespace

void startWhenShown(QWidget& window, std::function<void()> start) {
    (new ShownWatch(window, std::move(start)))->arm();
}

} // namespace common

// Centring a window on its screen's available area (the desktop's panels left free).
#include "common/dialog_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace common {

void centreOnScreen(QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    QSize size = window.frameGeometry().size();
    window.move(area.x() + (area.width() - size.width()) / 2,
                area.y() + (area.height() - size.height()) / 2);
}

} // namespace common

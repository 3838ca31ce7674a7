// The drawing surface of the programs' pictures and the menu bar's busy indicator.
#include "common/app_icons.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>

namespace common {

QPixmap drawnPicture(int size, double grid, const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // One grid unit becomes size / grid pixels: with size 32 and grid 16, a line drawn from 0 to
    // 16 covers all 32 pixels.
    p.scale(size / grid, size / grid);
    draw(p);
    return pixmap;
}

QLabel* addBusyIndicator(QMainWindow& window, const QPixmap& picture, int id) {
    // The window is the label's parent, so the label lives as long as the window.
    auto* indicator = new QLabel(&window);
    indicator->setObjectName(QString::number(id));
    indicator->setPixmap(picture);
    indicator->setFixedSize(16, 16);
    window.menuBar()->setCornerWidget(indicator, Qt::TopRightCorner);
    // The label is placed in the corner first, then hidden, so showing it later needs no layout of
    // its own.
    indicator->hide();
    return indicator;
}

} // namespace common

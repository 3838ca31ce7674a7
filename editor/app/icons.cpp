// The program's quill and the busy clock, drawn with a painter.
#include "editor/app/icons.h"

#include "common/app_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace quillet::app {

QPixmap quillPixmap(int size) {
    return common::drawnPicture(size, 32, [](QPainter& p) {
        // The sheet with its lines of text.
        p.setPen(QPen(QColor(60, 60, 70), 1));
        p.setBrush(QColor(250, 250, 240));
        p.drawRect(QRectF(3, 5, 20, 24));
        p.setPen(QPen(QColor(120, 120, 140), 1.2));
        for (int y = 10; y <= 24; y += 4)
            p.drawLine(QPointF(6, y), QPointF(y == 24 ? 14 : 19, y));
        // The quill, its tip on the last line.
        QPainterPath feather;
        feather.moveTo(15, 25);
        feather.cubicTo(18, 16, 24, 6, 30, 2);
        feather.cubicTo(29, 10, 24, 18, 15, 25);
        p.setPen(QPen(QColor(40, 40, 48), 1));
        p.setBrush(QColor(70, 110, 170));
        p.drawPath(feather);
        p.drawLine(QPointF(15, 25), QPointF(13, 28));
    });
}

QPixmap busyPixmap() {
    // A small clock: the editor is working.
    return common::drawnPicture(16, 16, [](QPainter& p) {
        p.setPen(QPen(QColor(40, 40, 48), 1.2));
        p.setBrush(QColor(255, 245, 200));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(QColor(180, 40, 30), 1.5));
        p.drawLine(QPointF(8, 8), QPointF(8, 4));
        p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
    });
}

} // namespace quillet::app

// The program's anvil and the busy hourglass, drawn with a painter.
#include "make/window/icons.h"

#include "common/app_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace anvil {

// The points below are placed in a 32-unit square, the design size passed as drawnPicture's second
// argument next to the size asked for.
QPixmap anvilPixmap(int size) {
    return common::drawnPicture(size, 32, [](QPainter& p) {
        // The twelve points trace the outline from the top left along the flat top at y 9, out to
        // the point at (30, 11), in through the narrow waist, round the base between y 24 and 27,
        // and back up the left side.
        QPolygonF body({{2, 9},
                        {24, 9},
                        {30, 11},
                        {26, 14},
                        {21, 15},
                        {20, 19},
                        {24, 24},
                        {24, 27},
                        {8, 27},
                        {8, 24},
                        {12, 19},
                        {11, 15}});
        p.setPen(QPen(QColor(40, 40, 48), 1.2));
        p.setBrush(QColor(96, 102, 118));
        p.drawPolygon(body);
        p.setBrush(QColor(230, 120, 30)); // a glowing piece on the face
        p.drawRect(QRectF(9, 6, 9, 3));
    });
}

QPixmap busyPixmap() {
    return common::drawnPicture(16, 16, [](QPainter& p) {
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(3, 1, 13, 1);
        p.drawLine(3, 15, 13, 15);
        // The path crosses at the centre (8, 8), which gives two triangles touching only there:
        // the two bulbs.
        QPainterPath glass;
        glass.moveTo(4, 2);
        glass.lineTo(12, 2);
        glass.lineTo(8, 8);
        glass.lineTo(12, 14);
        glass.lineTo(4, 14);
        glass.lineTo(8, 8);
        glass.closeSubpath();
        p.setBrush(QColor(250, 235, 180));
        p.drawPath(glass);
        p.setBrush(QColor(200, 150, 40));
        p.drawPolygon(QPolygonF({{5.5, 13.5}, {10.5, 13.5}, {8, 10.5}}));
    });
}

} // namespace anvil

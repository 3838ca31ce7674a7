// The programs' pictures are drawn rather than loaded: the drawing surface they share, and the
// busy picture's place at the right end of the menu bar.
#pragma once

#include <QPixmap>

#include <functional>

class QLabel;
class QMainWindow;
class QPainter;

namespace common {

// A transparent square picture of `size` pixels; `draw` paints it, antialiased, on a grid of
// `grid` units across (so one drawing serves every size).
QPixmap drawnPicture(int size, double grid, const std::function<void(QPainter&)>& draw);

// A 16 x 16 picture at the right end of `window`'s menu bar, hidden until the program shows it
// while it works. Its object name is `id`, the control's resource id.
QLabel* addBusyIndicator(QMainWindow& window, const QPixmap& picture, int id);

} // namespace common

// anvil's pictures, drawn rather than loaded: the program's anvil and the busy indicator.
#pragma once

#include <QPixmap>

namespace anvil {

QPixmap anvilPixmap(int size);
// 16 x 16: an hourglass, shown at the right end of the menu bar while work runs.
QPixmap busyPixmap();

} // namespace anvil

// quillet's pictures, drawn rather than loaded: the program's quill and the busy clock.
#pragma once

#include <QPixmap>

namespace quillet::app {

// A quill over a sheet of lines (the window icon and the Product Information picture).
QPixmap quillPixmap(int size);
// 16 x 16: shown at the right end of the menu bar while the editor is busy.
QPixmap busyPixmap();

} // namespace quillet::app

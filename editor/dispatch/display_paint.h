// The paint of the edit window as the main window asks for it: the dispatcher's mouse events are
// consumed and the metrics kept for the mouse handlers.
#pragma once

#include "editor/dispatch/display_model.h"

namespace quillet {

struct Dispatcher;

// What to draw now (see paintWindow). When `repaintAgain` is set the window asks for another
// paint soon (a posted repaint, so a drag keeps scrolling while the pointer rests).
DisplayFrame paintClient(Dispatcher& d, const CellMetrics& m, bool hasFocus);

} // namespace quillet

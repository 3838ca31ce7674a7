// The edit window's paint through the dispatcher.
#include "editor/dispatch/display_paint.h"

#include "editor/dispatch/commands_context.h"

namespace quillet {

DisplayFrame paintClient(Dispatcher& d, const CellMetrics& m, bool hasFocus) {
    d.lastMetrics = m;
    return paintWindow(d.ed, d.mouse, m, hasFocus);
}

} // namespace quillet

// Mouse button and motion handlers of the edit window.
#include "editor/dispatch/mouse_input.h"

#include "editor/core/cursor_measures.h"
#include "editor/core/editor.h"
#include "editor/core/line_model.h"
#include "editor/dispatch/commands_context.h"
#include "editor/dispatch/display_model.h"
#include "editor/dispatch/key_dispatch.h"

namespace quillet {

namespace {

// True when any of the given bits is set in the script run state; the state is read through load()
// without taking the editor lock.
bool blocked(const Dispatcher& d, std::uint32_t bits) {
    return (d.ed.scriptRunState.load() & bits) != 0;
}

// Records a button event and clears the block, as a new click or drag starts afresh.
bool recordButton(Dispatcher& d, int x, int y, MouseState state) {
    // The lock is held while the ring changes and the selection flag is cleared, so a paint never
    // sees one change without the other.
    EditorLock::Guard guard(d.ed.lock);
    d.mouse.record(x, y, state);
    // Clearing selectionActive drops any block left by an earlier double click, so the painter
    // begins the new event without one.
    d.ed.buf().selectionActive = 0;
    return true;
}

// Carries out the recorded events with the last paint's metrics (a drag still in progress
// stays recorded).
void applyPending(Dispatcher& d) {
    // Without the metrics of a paint no position can become an offset, so the events stay recorded
    // for the painter.
    if (!d.lastMetrics) return;
    // Entries are applied oldest first. With a Click and then a Dragging recorded, the Click is
    // applied and consumed (true, one waits), then the drag is applied and consume refuses, which
    // ends the loop.
    while (std::optional<MouseEntry> pending = d.mouse.pending()) {
        applyMouseEvent(d.ed, d.mouse, *pending, *d.lastMetrics);
        if (!d.mouse.consume()) break;
    }
}

} // namespace

bool mouseButton1Click(Dispatcher& d, int x, int y, bool shift) {
    if (blocked(d, run_lock::kCursor)) return false;
    return recordButton(d, x, y, shift ? MouseState::ShiftClick : MouseState::Click);
}

bool mouseMotionStart(Dispatcher& d, int x, int y) {
    // A drag both moves the cursor and follows motion, so either bit blocks its start, while a
    // plain click only checks the cursor bit.
    if (blocked(d, run_lock::kCursor | run_lock::kMouseMotion)) return false;
    return recordButton(d, x, y, MouseState::Dragging);
}

bool mouseMove(Dispatcher& d, int x, int y) {
    if (blocked(d, run_lock::kMouseMotion)) return false;
    EditorLock::Guard guard(d.ed.lock);
    // follow changes the newest entry only while it is a drag, and the repaint is asked for in
    // that case alone.
    d.mouse.follow(x, y);
    return d.mouse.dragInProgress();
}

bool mouseButton1Up(Dispatcher& d) {
    if (blocked(d, run_lock::kMouseMotion)) return false;
    EditorLock::Guard guard(d.ed.lock);
    // True even when no drag was running; a drag in progress becomes DragEnded, so the next paint
    // applies its last position and consumes it.
    d.mouse.release();
    return true;
}

bool mouseDoubleClick(Dispatcher& d, int x, int y) {
    if (blocked(d, run_lock::kCursor)) return false;
    Editor& ed = d.ed;
    EditorLock::Guard guard(ed.lock);
    TextBuffer& b = ed.buf();
    // An empty buffer has no word to select: nothing changes and no repaint is asked for.
    if (b.length == 0) return false;
    // Earlier clicks and drags are carried out first, so they cannot act after the double click
    // and move the cursor away from the word.
    applyPending(d);
    if (d.lastMetrics) {
        // With metrics the place becomes an offset at once, and wantedColumn follows so that later
        // up and down moves keep this column.
        moveCursorTo(ed, offsetAtPoint(ed, *d.lastMetrics, x, y));
        b.wantedColumn = b.column;
    } else {
        // Without metrics the double click is only recorded for the painter, and the block below
        // is taken around the cursor as it stands now.
        d.mouse.record(x, y, MouseState::DoubleClick);
    }
    // The block spans the word around the cursor: with the cursor at 12, a left distance of 2 and
    // a right distance of 3, it runs from 10 to 15.
    b.selectionStart = b.cursor - wordLeftDistance(ed);
    b.selectionEnd = b.cursor + wordRightDistance(ed);
    b.selectionActive = 1;
    return true;
}

bool showWaitPointer(const Dispatcher& d, bool busy) {
    // Any non-zero run state shows the wait pointer, not only the bits that block mouse input.
    return busy || d.ed.scriptRunState.load() != 0;
}

} // namespace quillet

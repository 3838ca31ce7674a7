// The first mouse button in the edit window: clicks, Shift clicks, drags and double clicks are
// recorded for the painter, which turns their positions into offsets; the second button's click
// is swallowed. Positions are pixels from the client window's top-left corner.
#pragma once

namespace quillet {

struct Dispatcher;

// Each returns true when the window should repaint. All are ignored while a script's run state
// blocks clicks (0x10) or motion and release (0x01).
bool mouseButton1Click(Dispatcher& d, int x, int y, bool shift);
// The pointer moved with the button held (beyond the system's drag distance): a drag begins at
// (x, y), best the place where the button went down.
bool mouseMotionStart(Dispatcher& d, int x, int y);
bool mouseMove(Dispatcher& d, int x, int y);
bool mouseButton1Up(Dispatcher& d);
// Selects the word at the double-clicked place (the pending events are carried out first).
bool mouseDoubleClick(Dispatcher& d, int x, int y);

// The pointer over the edit window: the wait pointer while busy or while a script runs.
bool showWaitPointer(const Dispatcher& d, bool busy);

} // namespace quillet

// Where the windowed programs open their dialogs: in the middle of the screen; and the start of
// their work once the main window is where the window manager put it.
#pragma once

#include <functional>

class QWidget;

namespace common {

// Places a window in the middle of the screen it is on (every dialog opens there); the primary
// screen when it is on none yet.
void centreOnScreen(QWidget& window);

// Runs `start` from the event loop once `window` (already shown) is on the screen, so that the
// boxes the start-up work shows are centred over the window where the window manager placed it,
// not where the window was before. A window that is not shown starts at the next turn of the
// event loop; one that is never exposed after a second. Nothing runs once the window is gone.
// Until it has started the work, the window holds a child object named "startWhenShown".
void startWhenShown(QWidget& window, std::function<void()> start);

} // namespace common

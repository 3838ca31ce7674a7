// Where the windowed programs open their dialogs: in the middle of the screen.
#pragma once

class QWidget;

namespace common {

// Places a window in the middle of the screen it is on (every dialog opens there); the primary
// screen when it is on none yet.
void centreOnScreen(QWidget& window);

} // namespace common

// quillet's start: the command line (options first, 87 for a bad one), the window, the event
// loop and the signals that end it.
#pragma once

namespace quillet::app {

int runQuillet(int argc, char** argv);

} // namespace quillet::app

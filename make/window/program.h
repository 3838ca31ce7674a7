// anvil's window program: the main window around the engine, started by `anvil` for window
// mode.
#pragma once

namespace anvil {

int runWindowProgram(int argc, char** argv);

} // namespace anvil

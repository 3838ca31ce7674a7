// anvil's window program: the main window around the engine, started by `anvil` for window
// mode.
#pragma once

namespace anvil {

// `libraryFolder`: where plug-ins are looked for after the program's own folder, relative to it.
int runWindowProgram(int argc, char** argv, const char* libraryFolder);

} // namespace anvil

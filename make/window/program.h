// anvil's start: the command line, the current folder, then the window or batch mode.
#pragma once

namespace anvil {

int runAnvil(int argc, char** argv);

} // namespace anvil

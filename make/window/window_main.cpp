// anvil-window: anvil's window program, which `anvil` starts in its place for window mode.
#include "make/window/program.h"

int main(int argc, char** argv) {
    return anvil::runWindowProgram(argc, argv, ANVIL_LIBRARY_FOLDER);
}

// anvil: the make utility's program.
#include "make/window/program.h"

int main(int argc, char** argv) {
    return anvil::runAnvil(argc, argv);
}

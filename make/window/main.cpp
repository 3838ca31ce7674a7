// anvil: the make utility's program. Batch mode runs here, without Qt; window mode starts the
// window program in its place.
#include "make/front/start.h"

int main(int argc, char** argv) {
    return anvil::runAnvil(argc, argv, ANVIL_LIBRARY_FOLDER);
}

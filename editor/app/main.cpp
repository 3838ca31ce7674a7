// quillet: the editor's program. Batch mode runs here, without Qt; window mode starts the window
// program in its place.
#include "editor/front/start.h"

int main(int argc, char** argv) {
    return quillet::front::runQuillet(argc, argv);
}

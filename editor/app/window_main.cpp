// quillet-window: quillet's window program, which `quillet` starts in its place for window mode.
#include "editor/app/program.h"

int main(int argc, char** argv) {
    return quillet::app::runQuillet(argc, argv);
}

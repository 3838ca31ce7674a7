// quillet: the editor's program.
#include "editor/app/program.h"

int main(int argc, char** argv) {
    return quillet::app::runQuillet(argc, argv);
}

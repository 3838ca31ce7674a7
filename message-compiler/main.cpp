// quipc: compiles a message source into a message file.
#include "driver.h"

int main(int argc, char** argv) { return quipc::runQuipc(argc, argv); }

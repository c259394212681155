#include "host/run.h"

int main(int argc, char** argv) { return qm::host::run_command(argc, argv); }

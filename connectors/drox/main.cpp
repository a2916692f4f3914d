/*
 * Passes the command line to drox_main; its result becomes the exit code.
 */
#include "drox.h"

int main(int argc, char** argv) { return drox_main(argc, argv); }

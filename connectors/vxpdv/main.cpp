/*
 * Process entry point: it hands its arguments to vxpdv_main and returns that result as the exit
 * code.
 */
#include "vxpdv.h"

int main(int argc, char** argv) { return vxpdv_main(argc, argv); }

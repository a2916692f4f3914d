/*
 * Hands the arguments to kelmo_main and returns its result as exit status.
 */
#include "kelmo.h"

int main(int argc, char** argv) { return kelmo_main(argc, argv); }

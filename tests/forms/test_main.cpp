/*
 * Passes the command line to RunHeadless, whose result becomes the exit code.
 */
#include "headless.h"

int main(int argc, char** argv) { return test::RunHeadless(argc, argv); }

/*
 * Hands the command line to tiru::run and exits with its result.
 */
#include "shell/run.h"

int main(int argc, char** argv) { return tiru::run(argc, argv); }

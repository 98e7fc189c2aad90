/*
 * Hands the process arguments to runHelper and exits with its result.
 */
#include "pennet-helper/Dispatch.h"

int main(int argc, char** argv) { return pennet::runHelper(argc, argv); }

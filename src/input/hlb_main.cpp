/*
 * Hands the process arguments to runHlb and exits with its status.
 */
#include "input/hlb_convert.h"

int main(int argc, char** argv) { return kvt::runHlb(argc, argv); }

// SPDX-License-Identifier: GPL-3.0-or-later
#include "hlb/hlb_command.h"

// Runs hlb on the process arguments and exits with its status.
int main(int argc, char** argv) { return kvt::runHlb(argc, argv); }

// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/driver.h"

// Uses the overload without a thread count; its result becomes the exit status.
int main(int argc, char** argv) { return kvt::runKvt(argc, argv); }

// SPDX-License-Identifier: GPL-3.0-or-later
// The program: start-up, the command line, the conversion, the finishing steps
// and the one error trap.
#ifndef KVT_DRIVER_DRIVER_H_
#define KVT_DRIVER_DRIVER_H_

namespace kvt {

// Runs kvt with the process arguments and returns the exit status:
// 0 done or usage screen, 1 failure, 130 aborted.
int runKvt(int argc, char** argv);
// The same with `workerThreads` threads translating beside the reading one
// (0: every line on the calling thread, -1: what the machine offers); the
// output does not depend on it.
int runKvt(int argc, char** argv, int workerThreads);

}  // namespace kvt

#endif  // KVT_DRIVER_DRIVER_H_

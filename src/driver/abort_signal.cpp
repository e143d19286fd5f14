// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/abort_signal.h"

#include <csignal>

#include "text/kvt_error.h"

namespace kvt {

namespace {

// The one piece of process-wide state: a signal handler can reach nothing else.
volatile std::sig_atomic_t gAbortRequested = 0;

void onInterrupt(int) { gAbortRequested = 1; }

}  // namespace

AbortTrap::AbortTrap() {
  gAbortRequested = 0;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: blocking calls return EINTR
  sigaction(SIGINT, &action, &previous_);
}

AbortTrap::~AbortTrap() { sigaction(SIGINT, &previous_, nullptr); }

bool abortRequested() { return gAbortRequested != 0; }

void checkAbort() {
  if (abortRequested()) throw KvtError(Fault::Cancelled, "aborted by the user");
}

}  // namespace kvt

// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/abort_signal.h"

#include <csignal>

#include "text/kvt_error.h"

namespace kvt {

namespace {

// The one piece of process-wide state: a signal handler can reach nothing else.
volatile std::sig_atomic_t gAbortSignal = 0;

void onAbortSignal(int sig) {
  if (gAbortSignal == 0) gAbortSignal = sig;
}

}  // namespace

AbortTrap::AbortTrap() {
  gAbortSignal = 0;
  struct sigaction action {};
  action.sa_handler = onAbortSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: blocking calls return EINTR
  for (std::size_t k = 0; k < std::size(kAbortSignals); ++k) {
    sigaction(kAbortSignals[k], &action, &previous_[k]);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previousPipe_);
}

AbortTrap::~AbortTrap() {
  for (std::size_t k = 0; k < std::size(kAbortSignals); ++k) {
    sigaction(kAbortSignals[k], &previous_[k], nullptr);
  }
  sigaction(SIGPIPE, &previousPipe_, nullptr);
}

bool abortRequested() { return gAbortSignal != 0; }

int abortSignal() { return gAbortSignal; }

void checkAbort() {
  if (abortRequested()) throw KvtError(kErrAborted, "aborted by a signal");
}

}  // namespace kvt

// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/abort_signal.h"

#include <csignal>

#include "text/kvt_error.h"

namespace kvt {

namespace {

// The one piece of process-wide state: a signal handler can reach nothing else.
// Lock-free atomics may be set from a handler: the request, which the
// conversion reads as its cancel flag, and the signal that made it.
std::atomic<bool> gAbortRequested{false};
std::atomic<int> gAbortSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void onAbortSignal(int sig) {
  int none = 0;
  gAbortSignal.compare_exchange_strong(none, sig, std::memory_order_relaxed);
  gAbortRequested.store(true, std::memory_order_relaxed);
}

}  // namespace

AbortTrap::AbortTrap() {
  gAbortSignal.store(0);
  gAbortRequested.store(false);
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

bool abortRequested() { return gAbortRequested.load(std::memory_order_relaxed); }

int abortSignal() { return gAbortSignal.load(std::memory_order_relaxed); }

const std::atomic<bool>& abortFlag() { return gAbortRequested; }

void checkAbort() {
  if (abortRequested()) throw KvtError(Fault::Cancelled, "aborted by a signal");
}

}  // namespace kvt

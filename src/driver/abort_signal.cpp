// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/abort_signal.h"

#include <csignal>

#include "text/kvt_error.h"

namespace kvt {

namespace {

// The one piece of process-wide state: a signal handler can reach nothing else.
// A lock-free atomic may be set from a handler.
std::atomic<bool> gAbortRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onInterrupt(int) { gAbortRequested.store(true, std::memory_order_relaxed); }

}  // namespace

AbortTrap::AbortTrap() {
  gAbortRequested.store(false);
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: blocking calls return EINTR
  sigaction(SIGINT, &action, &previous_);
}

AbortTrap::~AbortTrap() { sigaction(SIGINT, &previous_, nullptr); }

bool abortRequested() { return gAbortRequested.load(std::memory_order_relaxed); }

const std::atomic<bool>& abortFlag() { return gAbortRequested; }

void checkAbort() {
  if (abortRequested()) throw KvtError(Fault::Cancelled, "aborted by the user");
}

}  // namespace kvt

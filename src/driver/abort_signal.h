// SPDX-License-Identifier: GPL-3.0-or-later
// The user's abort request: SIGINT (the interrupt key of the terminal), and
// SIGTERM and SIGHUP, which end the run the same way. The handler only records
// the request; the program acts on it between processing steps by calling
// checkAbort.
#ifndef KVT_DRIVER_ABORT_SIGNAL_H_
#define KVT_DRIVER_ABORT_SIGNAL_H_

#include <signal.h>

#include <atomic>
#include <iterator>

namespace kvt {

// The signals that abort a run.
inline constexpr int kAbortSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Installs the handlers for its lifetime and clears any earlier request. They
// are installed without SA_RESTART, so a read or open that blocks on a slow
// device returns EINTR and the caller can check for the abort at once. SIGPIPE
// is ignored meanwhile: a write to a closed pipe fails with EPIPE and is
// reported like any other failed write.
class AbortTrap {
 public:
  AbortTrap();
  ~AbortTrap();
  AbortTrap(const AbortTrap&) = delete;
  AbortTrap& operator=(const AbortTrap&) = delete;

 private:
  struct sigaction previous_[std::size(kAbortSignals)];
  struct sigaction previousPipe_;
};

bool abortRequested();
// The signal that asked for the abort (the first one), 0 when none did.
int abortSignal();

// The request as the converter's cancel flag, set by the handler.
const std::atomic<bool>& abortFlag();

// Throws KvtError(Fault::Cancelled) when an abort was requested.
void checkAbort();

}  // namespace kvt

#endif  // KVT_DRIVER_ABORT_SIGNAL_H_

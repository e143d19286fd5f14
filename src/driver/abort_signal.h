// SPDX-License-Identifier: GPL-3.0-or-later
// The user's abort request (SIGINT, the interrupt key of the terminal). The
// handler only records the request; the program acts on it between processing
// steps by calling checkAbort.
#ifndef KVT_DRIVER_ABORT_SIGNAL_H_
#define KVT_DRIVER_ABORT_SIGNAL_H_

#include <signal.h>

#include <atomic>

namespace kvt {

// Installs the SIGINT handler for its lifetime and clears any earlier request.
// The handler is installed without SA_RESTART, so a read or open that blocks on
// a slow device returns EINTR and the caller can check for the abort at once.
class AbortTrap {
 public:
  AbortTrap();
  ~AbortTrap();
  AbortTrap(const AbortTrap&) = delete;
  AbortTrap& operator=(const AbortTrap&) = delete;

 private:
  struct sigaction previous_;
};

bool abortRequested();

// The request as the converter's cancel flag, set by the handler.
const std::atomic<bool>& abortFlag();

// Throws KvtError(Fault::Cancelled) when an abort was requested.
void checkAbort();

}  // namespace kvt

#endif  // KVT_DRIVER_ABORT_SIGNAL_H_

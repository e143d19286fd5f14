// SPDX-License-Identifier: GPL-3.0-or-later
// CHECK for the fuzz targets: a broken contract prints where and aborts, so
// libFuzzer keeps the input. The message goes to a copy of the standard error
// taken at start-up, because the targets run with -close_fd_mask=3.
#ifndef KVT_FUZZ_FUZZ_CHECK_H_
#define KVT_FUZZ_FUZZ_CHECK_H_

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace kvt::fuzz {

inline const int kReportFd = dup(2);

[[noreturn]] inline void checkFailed(const char* what, const char* file, int line) {
  dprintf(kReportFd >= 0 ? kReportFd : 2, "check failed: %s at %s:%d\n", what, file, line);
  std::abort();
}

}  // namespace kvt::fuzz

#define CHECK(cond) \
  ((cond) ? static_cast<void>(0) : ::kvt::fuzz::checkFailed(#cond, __FILE__, __LINE__))

#endif  // KVT_FUZZ_FUZZ_CHECK_H_

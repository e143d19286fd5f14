// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/standard_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "text/fd_io.h"
#include "text/kvt_error.h"

namespace kvt {

namespace {

// Handles standard input and output where they differ from named files. It recognises device
// names, keeps the numbers 0 to 2 occupied, and tells whether input and output lead to the same
// place. Piped input is read in two stages: peekStandardInput takes the head, and
// spoolStandardInput writes that head and then the rest to a file. The bytes of the head are gone
// from the stream, so the same head must be handed on.
constexpr std::size_t kSpoolPieceBytes = 64 * 1024;
// How long a wait for input lasts before the abort flag is looked at again.
constexpr int kWaitSliceMs = 100;

// The file behind an end; false when it cannot be looked at.
bool statOf(const StreamEnd& end, struct stat& st) {
  // A standard stream has no name to look up, so this form reports failure; the overload below
  // uses the descriptor instead.
  if (end.standardStream) return false;
  return ::stat(end.name.c_str(), &st) == 0;
}

bool statOf(const StreamEnd& end, int standardFd, struct stat& st) {
  if (end.standardStream) return ::fstat(standardFd, &st) == 0;
  return statOf(end, st);
}

}  // namespace

bool isDeviceOutputName(const std::string& name) {
  const std::string_view view = name;
  // Tested before stat, so names with these prefixes count as devices even when they do not exist.
  if (view.starts_with("/dev/") || view.starts_with("/proc/self/fd/")) return true;
  struct stat st;
  return ::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

void occupyClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    // Only EBADF means that the number is free. Left free, it would go to the next file opened,
    // and messages for standard error could end up in that file.
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open takes the lowest free number: this one, as the lower ones are open.
    const int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

bool isStandardOutput(const std::string& name) {
  struct stat named;
  struct stat out;
  return ::stat(name.c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 &&
         named.st_dev == out.st_dev && named.st_ino == out.st_ino;
}

int duplicateStandardStream(int fd) {
  // The copy gets number 3 or higher, so it never takes a standard stream's place, and it is
  // closed on exec. The caller owns it.
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) raiseFileErrno(errno, "-", "duplicate a standard stream");
  return copy;
}

StandardInputHead peekStandardInput(std::size_t limit, const std::function<void()>& checkAbort) {
  const bool terminal = ::isatty(STDIN_FILENO) == 1;
  StandardInputHead head;
  head.bytes.resize(limit);
  std::size_t size = 0;
  // A pipe may deliver its data in pieces: with a limit of 4096, reads of 1000 and 500 bytes and
  // then the end give 1500 bytes and whole set.
  while (size < limit) {
    // Waits in slices, so that an abort asked for just before a wait is seen.
    if (checkAbort) checkAbort();
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    const int polled = ::poll(&ready, 1, kWaitSliceMs);
    if (polled < 0 && errno != EINTR) raiseFileErrno(errno, "-", "poll");
    // A timeout or an interrupting signal leads back to the abort check.
    if (polled <= 0) continue;
    const ssize_t n = ::read(STDIN_FILENO, head.bytes.data() + size, limit - size);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      raiseFileErrno(errno, "-", "read");
    }
    if (n == 0) {
      head.whole = true;
      break;
    }
    size += static_cast<std::size_t>(n);
    // A terminal delivers a line at a time, so one read is enough; going on would keep the user
    // waiting for more input.
    if (terminal) break;
  }
  head.bytes.resize(size);
  return head;
}

void spoolStandardInput(const std::string& path, const std::function<void()>& checkAbort,
                        const StandardInputHead& head) {
  const int spool = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (spool < 0) raiseFileErrno(errno, path, "create");
  const auto put = [&](std::string_view bytes) {
    if (!writeAll(spool, bytes)) raiseFileErrno(errno, path, "write");
  };
  try {
    // The head comes first, as it preceded everything still in the stream.
    put(head.bytes);
    std::vector<char> buffer(kSpoolPieceBytes);
    // When the head already reached the end of input, nothing more is read.
    while (!head.whole) {
      if (checkAbort) checkAbort();
      const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        raiseFileErrno(errno, "-", "read");
      }
      put(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
  } catch (...) {
    ::close(spool);
    throw;
  }
  // Closing can report a delayed write error, so its result counts. It stands outside the try
  // block, so the descriptor is not closed twice.
  if (::close(spool) != 0) raiseFileErrno(errno, path, "close");
}

bool sameRegularFile(const StreamEnd& input, const StreamEnd& output) {
  struct stat sa;
  struct stat sb;
  if (!statOf(input, STDIN_FILENO, sa) || !statOf(output, STDOUT_FILENO, sb)) return false;
  // One type check is enough, as equal device and inode numbers mean the same file.
  return S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool sameNamedDevice(const StreamEnd& input, const StreamEnd& output) {
  struct stat si;
  struct stat so;
  if (!statOf(input, si) || !statOf(output, so)) return false;
  // Character devices also match by device number, because two different nodes can lead to one
  // device. Standard streams give false here, having no name.
  return !S_ISREG(si.st_mode) && !S_ISDIR(si.st_mode) &&
         ((si.st_dev == so.st_dev && si.st_ino == so.st_ino) ||
          (S_ISCHR(si.st_mode) && S_ISCHR(so.st_mode) && si.st_rdev == so.st_rdev));
}

}  // namespace kvt

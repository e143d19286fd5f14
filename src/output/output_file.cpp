// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "text/fd_io.h"
#include "text/kvt_error.h"

namespace kvt {

namespace {

// Gathers small writes in a string and hands them to the descriptor when the next one would pass
// 64 KiB, on flush or at closing. A write failure therefore surfaces in whichever call drains the
// buffer, perhaps long after the bytes were accepted. Callers end with close() to learn of the
// last failures, since the destructor swallows them. A descriptor of -1 marks an object closed or
// moved from, for which both do nothing.
constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

OutputFile::OutputFile(const std::string& path, Creation creation,
                       const std::function<void()>& onInterrupt)
    : path_(path) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (creation == Creation::Replace ? O_TRUNC : 0);
  while ((fd_ = ::open(path.c_str(), flags, 0666)) < 0) {
    if (errno != EINTR) raiseFileErrno(errno, path, "create");
    if (onInterrupt) onInterrupt();
  }
  if (creation == Creation::KeepBytes) {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
      // Saved because close may overwrite errno. A constructor that throws gets no destructor
      // call, so the descriptor is closed here.
      const int err = errno;
      ::close(fd_);
      raiseFileErrno(err, path, "stat");
    }
    initialSize_ = status.st_size;
  }
  buffer_.reserve(kBufferSize);
}

OutputFile::OutputFile(int fd, const std::string& name) : path_(name), fd_(fd) {
  buffer_.reserve(kBufferSize);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      initialSize_(other.initialSize_),
      buffer_(std::move(other.buffer_)) {}

OutputFile::~OutputFile() {
  if (fd_ < 0) return;
  try {
    flush();
  } catch (const KvtError&) {
    // The run is ending with an earlier failure; that one is reported.
  }
  ::close(fd_);
}

void OutputFile::writeThrough(std::string_view bytes) {
  // A signal never cuts a line short: the abort is taken between lines.
  if (!writeAll(fd_, bytes)) raiseFileErrno(errno, path_, "write");
}

void OutputFile::write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferSize) {
    flush();
    // With 10 bytes pending, a piece of 70000 goes out right after them, uncopied and in order.
    if (bytes.size() >= kBufferSize) {
      writeThrough(bytes);
      return;
    }
  }
  buffer_.append(bytes);
}

void OutputFile::flush() {
  if (buffer_.empty()) return;
  // Emptied before writing, so that after a failure the destructor does not write the same bytes
  // again.
  std::string pending;
  pending.swap(buffer_);
  buffer_.reserve(kBufferSize);
  writeThrough(pending);
}

void OutputFile::close() {
  if (fd_ < 0) return;
  flush();
  const int fd = fd_;
  // Cleared first: even if closing fails, the destructor must not close that number again.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) raiseFileErrno(errno, path_, "close");
}

}  // namespace kvt

/*
 * Gathers small pieces of text in memory and passes them to the file descriptor in order, so that
 * many short writes cost few system calls. A negative descriptor marks the file as closed, and
 * both close() and the destructor then do nothing.
 */
#include "driver/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "text/kvt_error.h"

namespace kvt {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

OutputFile::OutputFile(const std::string& path) {
  while ((fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) < 0) {
    if (errno != EINTR) raiseErrno(errno, "create " + path);
  }
  buffer_.reserve(kBufferSize);
}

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
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      // A signal never cuts a line short: the abort is taken between lines.
      if (errno == EINTR) continue;
      raiseErrno(errno, "write");
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void OutputFile::write(std::string_view bytes) {
  // With 65,000 bytes held, a piece of 1,000 would pass 65,536, so the held bytes go out first,
  // which keeps the order.
  if (buffer_.size() + bytes.size() > kBufferSize) {
    flush();
    if (bytes.size() >= kBufferSize) {
      writeThrough(bytes);
      return;
    }
  }
  buffer_.append(bytes);
}

void OutputFile::flush() {
  if (buffer_.empty()) return;
  std::string pending;
  // Emptied before writing, so that after a failed write the destructor's flush does not send the
  // same bytes again.
  pending.swap(buffer_);
  buffer_.reserve(kBufferSize);
  writeThrough(pending);
}

void OutputFile::close() {
  if (fd_ < 0) return;
  flush();
  const int fd = fd_;
  // Cleared before the result is checked: a throw here leaves the destructor no descriptor to
  // close twice.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) raiseErrno(errno, "close output");
}

}  // namespace kvt

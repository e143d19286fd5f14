// SPDX-License-Identifier: GPL-3.0-or-later
// A file written through a buffer: the output text file and the side files.
// Every write, flush and close is checked; a failure throws KvtError with the
// code of its errno (a full disk is Fault::DiskFull).
#ifndef KVT_OUTPUT_OUTPUT_FILE_H_
#define KVT_OUTPUT_OUTPUT_FILE_H_

#include <functional>
#include <string>
#include <string_view>

namespace kvt {

class OutputFile {
 public:
  enum class Creation {
    Replace,    // an existing file is truncated
    KeepBytes,  // an existing file keeps its bytes; writing starts at byte 0
  };

  // `onInterrupt` runs when a signal interrupts an open that waits (a FIFO
  // without a reader); it may throw to give up.
  explicit OutputFile(const std::string& path, Creation creation = Creation::Replace,
                      const std::function<void()>& onInterrupt = {});
  // Writes to an open descriptor, which it then owns; `name` is what failures
  // name.
  OutputFile(int fd, const std::string& name);
  // On a way out after a failure: writes what is buffered and closes the file
  // as it stands, ignoring any further failure.
  ~OutputFile();
  OutputFile(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  OutputFile& operator=(OutputFile&&) = delete;

  // Size of the file as it was opened (before anything was written).
  long long initialSize() const { return initialSize_; }

  void write(std::string_view bytes);
  void flush();
  // Flushes and closes; a failure of either throws.
  void close();

 private:
  void writeThrough(std::string_view bytes);

  std::string path_;
  int fd_;
  long long initialSize_ = 0;
  std::string buffer_;
};

}  // namespace kvt

#endif  // KVT_OUTPUT_OUTPUT_FILE_H_

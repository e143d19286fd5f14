// The output text file, written through a buffer. Every write, flush and close
// is checked; a failure throws KvtError with the code of its errno (a full disk
// is error 61).
#ifndef KVT_DRIVER_OUTPUT_FILE_H_
#define KVT_DRIVER_OUTPUT_FILE_H_

#include <string>
#include <string_view>

namespace kvt {

class OutputFile {
 public:
  // Creates `path`, replacing an existing file.
  explicit OutputFile(const std::string& path);
  // On a way out after a failure: writes what is buffered and closes the file
  // as it stands, ignoring any further failure.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes);
  void flush();
  // Flushes and closes; a failure of either throws.
  void close();

 private:
  void writeThrough(std::string_view bytes);

  int fd_;
  std::string buffer_;
};

}  // namespace kvt

#endif  // KVT_DRIVER_OUTPUT_FILE_H_

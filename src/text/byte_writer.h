// Appends to a string through an inline fast path. The per-character
// conversions append one or two bytes at a time, and std::string's own
// push_back is an out-of-line call. While a writer works, the string holds
// spare bytes after the written ones; the writer's destructor cuts them off.
#ifndef KVT_TEXT_BYTE_WRITER_H_
#define KVT_TEXT_BYTE_WRITER_H_

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace kvt {

class ByteWriter {
 public:
  // Appends after what `out` holds. `out` must not be used until the writer is gone.
  explicit ByteWriter(std::string& out) : out_(out), size_(out.size()) {}
  ~ByteWriter() { out_.resize(size_); }
  ByteWriter(const ByteWriter&) = delete;
  ByteWriter& operator=(const ByteWriter&) = delete;

  // Bytes written so far, including what `out` held before.
  std::size_t size() const { return size_; }

  ByteWriter& operator+=(char c) {
    if (size_ == out_.size()) grow(1);
    out_[size_++] = c;
    return *this;
  }

  ByteWriter& operator+=(std::string_view s) {
    if (out_.size() - size_ < s.size()) grow(s.size());
    if (!s.empty()) std::memcpy(out_.data() + size_, s.data(), s.size());
    size_ += s.size();
    return *this;
  }

  // Makes room for n more bytes at once (a hint; appends grow the room anyway).
  void reserve(std::size_t n) {
    if (out_.size() - size_ < n) out_.resize(size_ + n);
  }

  // Keeps only the first `size` bytes. REQUIRES: size <= size().
  void truncate(std::size_t size) { size_ = size; }

 private:
  // Room for at least n more bytes, doubling so that appends stay amortized O(1).
  // Out of line, so that the appends stay small enough to be inlined.
  void grow(std::size_t n);

  std::string& out_;
  std::size_t size_;
};

}  // namespace kvt

#endif  // KVT_TEXT_BYTE_WRITER_H_

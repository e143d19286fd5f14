// SPDX-License-Identifier: GPL-3.0-or-later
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
  explicit ByteWriter(std::string& out) : out_(out) { point(out.size()); }
  ~ByteWriter() { out_.resize(size()); }
  ByteWriter(const ByteWriter&) = delete;
  ByteWriter& operator=(const ByteWriter&) = delete;

  // Bytes written so far, including what `out` held before.
  std::size_t size() const { return static_cast<std::size_t>(next_ - out_.data()); }
  // The bytes written so far; valid until the next append.
  std::string_view written() const { return {out_.data(), size()}; }

  ByteWriter& operator+=(char c) {
    if (next_ == end_) grow(1);
    *next_++ = c;
    return *this;
  }

  ByteWriter& operator+=(std::string_view s) {
    if (static_cast<std::size_t>(end_ - next_) < s.size()) grow(s.size());
    if (!s.empty()) std::memcpy(next_, s.data(), s.size());
    next_ += s.size();
    return *this;
  }

  // Allocates for n more bytes at once (a hint; appends grow the room anyway).
  // The room that is written into is zero-filled as it is made, so it reaches
  // at most kMaxRoomAhead past the written bytes: a generous hint for a long
  // line costs address space, not memory.
  void reserve(std::size_t n);

  // Keeps only the first `size` bytes. REQUIRES: size <= size().
  void truncate(std::size_t size) { next_ = out_.data() + size; }

 private:
  static constexpr std::size_t kMaxRoomAhead = 1 << 20;

  // Room for at least n more bytes, doubling up to kMaxRoomAhead ahead so that
  // appends stay amortized O(1) (the string's capacity doubles as well).
  // Out of line, so that the appends stay small enough to be inlined.
  void grow(std::size_t n);
  // Points the cursor at byte `size` of the string and the end at its last byte.
  void point(std::size_t size) {
    next_ = out_.data() + size;
    end_ = out_.data() + out_.size();
  }

  std::string& out_;
  char* next_;  // where the next byte goes
  char* end_;   // the end of the room: out_'s last byte
};

}  // namespace kvt

#endif  // KVT_TEXT_BYTE_WRITER_H_

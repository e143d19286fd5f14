// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/byte_writer.h"

namespace kvt {

void ByteWriter::grow(std::size_t n) {
  const std::size_t used = size();
  const std::size_t ahead = out_.size() < kMaxRoomAhead ? out_.size() : kMaxRoomAhead;
  std::size_t room = used + n + ahead + 16;
  // Within the capacity the string has, as long as the n bytes fit: a reserved
  // size is not doubled for the sake of the room ahead.
  if (used + n <= out_.capacity() && room > out_.capacity()) room = out_.capacity();
  out_.resize(room);
  point(used);
}

void ByteWriter::reserve(std::size_t n) {
  const std::size_t used = size();
  if (used + n <= out_.size()) return;
  if (used + n > out_.capacity()) {
    // Through a fresh string: reserve on a full one would at least double it.
    std::string fresh;
    fresh.reserve(used + n);
    fresh.append(out_, 0, used);
    out_.swap(fresh);
  }
  const std::size_t room = n < kMaxRoomAhead ? n : kMaxRoomAhead;
  out_.resize(used + room);
  point(used);
}

}  // namespace kvt

// SPDX-License-Identifier: GPL-3.0-or-later
// Strings that are reused from line to line keep their capacity, so that a
// line usually costs no allocation. One that a line much longer than usual
// has grown is given back instead, so that it does not stay allocated beside
// the buffers of the next long line.
#ifndef KVT_TEXT_LINE_BUFFER_H_
#define KVT_TEXT_LINE_BUFFER_H_

#include <cstddef>

#include "text/sjis.h"

namespace kvt {

// Capacity up to which a line string is kept for the next line.
inline constexpr std::size_t kKeptLineCapacity = 1 << 20;

// Empties `line`; its memory is freed when its capacity exceeds `keptCapacity`.
inline void clearLineBuffer(SjisString& line, std::size_t keptCapacity = kKeptLineCapacity) {
  if (line.capacity() > keptCapacity) {
    SjisString().swap(line);
  } else {
    line.clear();
  }
}

}  // namespace kvt

#endif  // KVT_TEXT_LINE_BUFFER_H_

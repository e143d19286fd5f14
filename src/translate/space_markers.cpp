// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/space_markers.h"

#include <cstddef>

namespace kvt {

void markSpaces(SjisString& outputLine) {
  // Every other full-width space of a run becomes a marker: after a marker at byte p the
  // search resumes at byte p + 4, and only character boundaries are candidates. The
  // marker has the full-width space's length, so it is written over it in place, through
  // a plain pointer (a store through the string's operator[] makes the compiler read its
  // size and pointer again).
  constexpr std::string_view kFullWidthSpace = "\x81\x40";
  char* const bytes = outputLine.data();
  const std::size_t size = outputLine.size();
  std::size_t nextCandidate = 0;
  for (std::size_t at = 0; at < size;) {
    const bool wide = isLeadByte(static_cast<unsigned char>(bytes[at])) && at + 1 < size;
    if (wide && at >= nextCandidate && bytes[at] == kFullWidthSpace[0] &&
        bytes[at + 1] == kFullWidthSpace[1]) {
      bytes[at] = kSpaceMarker[0];
      bytes[at + 1] = kSpaceMarker[1];
      nextCandidate = at + 4;
    }
    at += wide ? 2 : 1;
  }
}

}  // namespace kvt

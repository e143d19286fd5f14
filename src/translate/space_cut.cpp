// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/space_cut.h"

#include <cstddef>
#include <string_view>

#include "translate/space_markers.h"

namespace kvt {

void applySpaceCut(SjisString& outputLine, OutputMode outputMode) {
  bool countSpaces = false;
  switch (outputMode) {
    case OutputMode::HiraganaText:
    case OutputMode::HalfKatakana:
      countSpaces = true;
      break;
    case OutputMode::Ichitaro:
      break;
  }
  // One pass in place (what is kept never outruns what is read): the markers go,
  // wherever they stand on a character boundary; then, outside Ichitaro output,
  // of a run of k spaces (half- or full-width) the 2nd, 4th ... stay: k div 2 of them.
  constexpr std::string_view kFullWidthSpace = "\x81\x40";
  const std::string_view line = outputLine;
  char* const kept = outputLine.data();
  std::size_t size = 0;
  long run = 0;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t len = charLengthAt(line, at);
    const std::string_view c = line.substr(at, len);
    at += len;
    if (c == kSpaceMarker) continue;
    if (countSpaces) {
      run = (c == " " || c == kFullWidthSpace) ? run + 1 : 0;
      if (run % 2 != 0) continue;
    }
    for (char b : c) kept[size++] = b;
  }
  outputLine.resize(size);
}

}  // namespace kvt

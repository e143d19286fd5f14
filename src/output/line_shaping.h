// Ichitaro output lines: tabs become spaces and every written byte is recorded
// in the document's character-class run list.
#ifndef KVT_OUTPUT_LINE_SHAPING_H_
#define KVT_OUTPUT_LINE_SHAPING_H_

#include <cstdint>
#include <vector>

#include "text/sjis.h"

namespace kvt {

// Values of a character class and of AttributeRunList::lastClass.
inline constexpr int kNoClass = 0;
inline constexpr int kMarkedClass = +1;
inline constexpr int kUnmarkedClass = -1;

// Runs in document order: a positive entry is a marked run of that many bytes,
// a negative one an unmarked run. Entries are 64-bit and the list grows as
// needed, so a document of any size fits.
// Invariants: no entry is 0; neighbouring entries have opposite signs; the sum
// of the magnitudes is the number of text bytes shaped so far, line ends included.
struct AttributeRunList {
  std::vector<std::int64_t> runs;
  int lastClass = 0;  // 0 no run yet, +1 marked, -1 unmarked
};

// Character class of the character with serial code `code`: +1 marked, -1 unmarked.
int characterClass(int code);

// Replaces tabs by spaces in place and appends the line's bytes and its CR LF.
// Throws KvtError(5) on a double-byte character with an invalid trail byte;
// the run list may then hold part of the line (the run ends there anyway).
void shapeOutputLine(SjisString& outputLine, AttributeRunList& runList);

}  // namespace kvt

#endif  // KVT_OUTPUT_LINE_SHAPING_H_

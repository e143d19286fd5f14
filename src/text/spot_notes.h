// SPDX-License-Identifier: GPL-3.0-or-later
// Doubtful spots as the steps of a line's conversion note them: where a step
// dropped cells or had to guess, for a proofreader to check against the
// Braille. A step notes byte positions in the line it works on; the caller
// maps them back to the line as it was read.
#ifndef KVT_TEXT_SPOT_NOTES_H_
#define KVT_TEXT_SPOT_NOTES_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvt {

enum class SpotKind : std::uint8_t {
  UnknownPrefixedCell,  // a prefix and the cell after it that no list has: both dropped
  UnreadSymbol,         // a cell or cell pair that no rule reads: dropped
  RuledLineCleared,     // a line taken for a rule and emptied
  ThreeCellRunRemoved,  // a run of five or more "3" cells removed
  ParenthesisOpen,      // "(" still open at the end of its line
  CornerBracketOpen,    // "｢" still open at the end of its line
  ForeignQuoteOpened,   // a quotation opened in this line runs past its end
  KatakanaKept,         // ヵ or ヶ, which have no hiragana, in hiragana output
  DoubleByteKept,       // a double-byte character in half-width output
};

// The bytes [first, end) of the line that a step worked on.
struct SpotNote {
  SpotKind kind;
  std::size_t first;
  std::size_t end;
};

using SpotNotes = std::vector<SpotNote>;

}  // namespace kvt

#endif  // KVT_TEXT_SPOT_NOTES_H_

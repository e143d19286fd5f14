// Braille lines before translation: empty lines that carry no text, and replace
// Braille symbol sequences by the print symbols they stand for.
#ifndef KVT_INPUT_SYMBOL_SUBSTITUTION_H_
#define KVT_INPUT_SYMBOL_SUBSTITUTION_H_

#include <vector>

#include "driver/settings.h"
#include "text/sjis.h"

namespace kvt {

struct SymbolPair {
  SjisString brailleSequence;
  SjisString printText;
};

// pairs[0..31] are the built-in pairs, then up to 68 pairs from "KVT-B.TBL".
struct SymbolPairTable {
  static constexpr int kBuiltInCount = 32;
  static constexpr int kMaxPairs = 100;
  std::vector<SymbolPair> pairs;
};

// Sets the 32 built-in pairs (replacing whatever the table held).
void loadBuiltInPairs(SymbolPairTable& table);

// Empties blank, uniform and frame lines; removes the first run of five or more "3".
void prepareLine(SjisString& inputLine);

// Appends a space and applies every pair; nothing at all for HalfKatakana output.
void substituteSymbols(SjisString& inputLine, const SymbolPairTable& table, OutputMode outputMode);

}  // namespace kvt

#endif  // KVT_INPUT_SYMBOL_SUBSTITUTION_H_

// Braille lines before translation: empty lines that carry no text, and replace
// Braille symbol sequences by the print symbols they stand for.
#ifndef KVT_INPUT_SYMBOL_SUBSTITUTION_H_
#define KVT_INPUT_SYMBOL_SUBSTITUTION_H_

#include <string_view>
#include <vector>

#include "driver/settings.h"
#include "text/presence_filter.h"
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

// substituteSymbols for the lines of one run, with what stays the same from
// line to line worked out once: the order of the pairs, how each one is
// applied, and the first byte pair of each sequence for the quick test that
// rules out most pairs; it also keeps the strings a replacement works in.
// `table` must outlive it, unchanged.
class SymbolSubstituter {
 public:
  SymbolSubstituter(const SymbolPairTable& table, OutputMode outputMode);

  // substituteSymbols(inputLine, table, outputMode).
  void substitute(SjisString& inputLine);

 private:
  enum class Application {
    Repeatedly,         // search from the start again after each replacement
    AfterInsertion,     // search on after the inserted text
    AtMostOncePerByte,  // as Repeatedly, at most once per byte the line had before
  };
  struct Step {
    std::string_view sequence;
    std::string_view printText;
    Application application;
    PresenceFilter::PairKey firstPair;  // of a sequence of two bytes or more
  };

  // Lines up to this size leave their working strings for the next line.
  static constexpr std::size_t kKeptWorkingBytes = 64 * 1024;

  bool active_;
  std::vector<Step> steps_;
  SjisString result_;    // a pair's result, then swapped with the line
  std::string pending_;  // applyPair's stack of bytes to scan again
};

}  // namespace kvt

#endif  // KVT_INPUT_SYMBOL_SUBSTITUTION_H_

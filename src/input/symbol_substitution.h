// SPDX-License-Identifier: GPL-3.0-or-later
// Braille lines before translation: Braille symbol sequences replaced by the
// print symbols they stand for.
#ifndef KVT_INPUT_SYMBOL_SUBSTITUTION_H_
#define KVT_INPUT_SYMBOL_SUBSTITUTION_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/conversion_modes.h"
#include "text/presence_filter.h"
#include "text/sjis.h"
#include "text/spot_notes.h"

namespace kvt {

struct SymbolPair {
  SjisString brailleSequence;
  SjisString printText;
  long sourceLine = 0;  // the line of its Braille sequence in the table file
};

// pairs[0..31] are the built-in pairs, then up to 68 pairs from "KVT-B.TBL".
struct SymbolPairTable {
  static constexpr int kBuiltInCount = 32;
  static constexpr int kMaxPairs = 100;
  std::vector<SymbolPair> pairs;
  // The file the pairs after the built-in ones come from, for failures.
  std::string sourceName;
};

// How far table pairs may grow a line of `entering` bytes: to 64 times its
// length, at least 1 MiB, at most 256 MiB. A line grown further stops the run.
std::size_t tableGrowthLimit(std::size_t entering);

// Sets the 32 built-in pairs (replacing whatever the table held).
void loadBuiltInPairs(SymbolPairTable& table);

// Appends a space and applies every pair; nothing at all for HalfKatakana output.
void substituteSymbols(SjisString& inputLine, const SymbolPairTable& table, OutputMode outputMode);

// What a substitution replaced, so that bytes of its result can be found in
// the line it was given. Each pass over the line (one pair's, or a group's)
// is a list of edits, each of the line as it stood after the edits before it.
class SubstitutionLog {
 public:
  struct Edit {
    std::size_t at;        // where the sequence started
    std::size_t removed;   // its bytes
    std::size_t inserted;  // the print text's
  };

  void clear() {
    enteringSize_ = SIZE_MAX;
    passes_.clear();
    edits_.clear();
    overflowed_ = false;
  }
  // At most this many edits are kept (for every substitution from now on):
  // past them the log is given up, and the substitution goes on without it.
  void limitEdits(std::size_t edits) { maxEdits_ = edits; }
  // Whether the log holds the whole of the last substitution.
  bool complete() const { return !overflowed_; }
  // The substitution's: an edit of the pass under way, unless the log was
  // given up.
  void record(const Edit& edit) {
    if (overflowed_) return;
    if (edits_.size() >= maxEdits_) {
      overflowed_ = true;
      std::vector<Edit>().swap(edits_);
      std::vector<Pass>().swap(passes_);
      return;
    }
    edits_.push_back(edit);
  }
  // Maps the notes' bytes [first, end) of the result to bytes of the line as
  // it was given: an inserted print text stands for the sequence it replaced,
  // the appended space for the end of the line. The cost grows with the edits
  // and the notes, not with the line.
  void mapBack(std::vector<SpotNote>::iterator begin, std::vector<SpotNote>::iterator end) const;

 private:
  friend class SymbolSubstituter;
  struct Pass {
    std::size_t inputSize;  // of the line the pass began with
    std::size_t firstEdit;
  };

  std::size_t enteringSize_ = SIZE_MAX;  // before the space was appended, if it was
  std::vector<Pass> passes_;
  std::vector<Edit> edits_;
  std::size_t maxEdits_ = SIZE_MAX;
  bool overflowed_ = false;
};

// substituteSymbols for the lines of one run, with what stays the same from
// line to line worked out once: the order of the pairs, how each one is
// applied, which consecutive pairs one pass over the line can apply together,
// and the first byte pair of each sequence for the quick test that rules out
// most pairs; it also keeps the strings a replacement works in.
// `table` must outlive it, unchanged.
class SymbolSubstituter {
 public:
  SymbolSubstituter(const SymbolPairTable& table, OutputMode outputMode);

  // substituteSymbols(inputLine, table, outputMode). A line that table pairs
  // grow past tableGrowthLimit throws KvtError(Fault::General) concerning the
  // table and the pair's line.
  // With `log`, what was replaced is recorded there (its old contents replaced).
  void substitute(SjisString& inputLine, SubstitutionLog* log = nullptr);

 private:
  enum class Application {
    Repeatedly,         // search from the start again after each replacement
    AfterInsertion,     // search on after the inserted text
    AtMostOncePerByte,  // as Repeatedly, at most once per byte the line had before
  };
  static constexpr std::uint32_t kAlone = ~std::uint32_t{0};
  struct Step {
    std::string_view sequence;
    std::string_view printText;
    Application application;
    std::uint32_t group;                // its index in groups_, or kAlone
    PresenceFilter::PairKey firstPair;  // of a sequence of two bytes or more
    long sourceLine;                    // of a table pair; 0 for a built-in one
  };

  static constexpr std::size_t kFoldedPairs = 64 * 64;
  // The low six bits of each byte: exact among the Braille cells.
  static std::size_t pairIndex(unsigned char first, unsigned char second) {
    return (first & 63u) << 6 | (second & 63u);
  }
  // Two or more consecutive steps, steps_[begin, end), that one pass over the
  // line applies (the constructor says when that is exact). They are sorted,
  // stably, by the first byte pair of the sequence, those of one byte last. At
  // a byte b followed by c the pass tries steps_[begin + byFirstPair[k], begin
  // + byFirstPair[k + 1]), k being pairIndex(b, c), then the step of the
  // one-byte sequence b, steps_[begin + byFirstByte[b] - 1], if byFirstByte[b]
  // is not 0.
  struct Group {
    std::size_t begin;
    std::size_t end;
    std::array<bool, 256> startsSequence;  // whether a byte begins a sequence
    std::array<std::uint16_t, kFoldedPairs + 1> byFirstPair;
    std::array<std::uint16_t, 256> byFirstByte;
  };

  // Throws the growth failure of `step` (see substitute).
  [[noreturn]] void grewTooLong(const Step& step) const;
  // Applies a group of two or more steps to `line`, the result going to
  // result_; false, and result_ left alone, when none of them occurs. A result
  // that would pass `maxBytes` is the growth failure.
  bool applyGroup(const Group& group, const SjisString& line, std::size_t maxBytes,
                  SubstitutionLog* log);

  // Lines up to this size leave their working strings for the next line.
  static constexpr std::size_t kKeptWorkingBytes = 64 * 1024;

  std::string sourceName_;
  bool active_;
  std::vector<Step> steps_;
  std::vector<Group> groups_;
  SjisString result_;    // a pair's result, then swapped with the line
  std::string pending_;  // applyPair's stack of bytes to scan again
};

}  // namespace kvt

#endif  // KVT_INPUT_SYMBOL_SUBSTITUTION_H_

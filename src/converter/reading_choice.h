// SPDX-License-Identifier: GPL-3.0-or-later
// The reading of a Braille word for the kana-kanji engine. Braille spells a
// word as it sounds: ー for the long う after an お- or う-row syllable
// (とーきょー) as for the long mark of a loanword (ゆーざー), え and わ for the
// particles へ and は. The spelling rules give the standard reading of native
// words and particles, and the wrong one of ゆーざー (ゆうざー) or なまえ
// (なまへ), which no engine converts back. So where the rules change a word,
// its two readings are weighed by the words they are made of:
//  - a long mark that the rules make う: kept as ー when the word has another
//    ー that the rules keep (after an あ-, い- or え-row syllable: only a
//    loanword has one), else when the reading with ー is the likelier one;
//  - え that the rules make へ, and え before a final と (the particle へと,
//    which the rules leave), and わ before a final ない (ではない): the
//    other reading than the rules' when it is clearly the likelier (and a
//    common word takes the え).
// A word's reading is likelier when the likeliest way to cut it into words of
// the lexicon is (a unigram path, a kana that no word covers costing much).
// The rules' は for a final わ stays: the lexicon often has a word ending in
// わ (ことわ, 断る's), which the particle follows more often.
#ifndef KVT_CONVERTER_READING_CHOICE_H_
#define KVT_CONVERTER_READING_CHOICE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kanji/reading_lexicon.h"
#include "text/sjis.h"
#include "text/utf8_codec.h"

namespace kvt {

// What stands next to a word in its line: a word space (or the line's start
// or end), 、, or anything else.
enum class Neighbour { Space, Comma, Other };

// The spelling rules' reading of one word of full-width hiragana (Shift-JIS,
// as the Braille spells it), given what stands before and after it: the same
// as the rules give that word within its line. Of the same length.
SjisString correctedReading(std::string_view word, Neighbour before, Neighbour after);

// Starts loading the lexicon that ReadingChoice() uses on a thread of its
// own, so that a run's first words need not wait for it; at most once.
void preloadReadingLexicon();

class ReadingChoice {
 public:
  // With libkkc's lexicon, loaded once for the program when first needed;
  // without it (its model missing) every word keeps the rules' reading.
  ReadingChoice();
  explicit ReadingChoice(const ReadingLexicon& lexicon);

  // The reading for the engine of `word` as the Braille spells it, whose
  // rules' reading is `corrected` (correctedReading). Decisions are kept for
  // the run: a book repeats its words.
  const SjisString& choose(std::string_view word, std::string_view corrected);

 private:
  const ReadingLexicon* lexicon();
  SjisString decide(std::string_view word, std::string_view corrected);
  // The likeliest cut of a reading into words: its log10 probability, and
  // that of the word that covers each kana.
  struct Cut {
    double likelihood = 0;
    std::vector<double> coveringWord;
  };
  Cut cut(std::string_view reading);
  double likelihood(std::string_view reading);
  std::optional<double> lookUp(const std::string& utf8);

  bool shared_;
  const ReadingLexicon* lexicon_;
  Utf8Encoder encoder_;
  std::unordered_map<SjisString, SjisString> decisions_;          // by word and reading
  std::unordered_map<std::string, std::optional<double>> words_;  // the lexicon's answers
};

}  // namespace kvt

#endif  // KVT_CONVERTER_READING_CHOICE_H_

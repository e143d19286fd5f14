// SPDX-License-Identifier: GPL-3.0-or-later
// A lexicon of readings: how likely the likeliest word read so is. It weighs
// two readings of one Braille word (ゆーざー or ゆうざー, なまえ or なまへ)
// by the words they are made of. UTF-8 at this boundary, like the engines.
#ifndef KVT_KANJI_READING_LEXICON_H_
#define KVT_KANJI_READING_LEXICON_H_

#include <memory>
#include <optional>
#include <string_view>

namespace kvt {

class ReadingLexicon {
 public:
  virtual ~ReadingLexicon() = default;

  // The log10 probability of the likeliest word whose reading is `hiragana`
  // (UTF-8 hiragana, possibly with ー), or nothing when no word is read so.
  // Safe to call from several threads.
  virtual std::optional<double> likeliestWord(std::string_view hiragana) const = 0;

  ReadingLexicon() = default;
  ReadingLexicon(const ReadingLexicon&) = delete;
  ReadingLexicon& operator=(const ReadingLexicon&) = delete;
};

// The words of libkkc's language model `model` and their unigram
// probabilities (loanwords are read there with ー: ゆーざー, こーど). Throws
// KanaKanjiError when the model cannot be loaded.
std::unique_ptr<ReadingLexicon> makeKkcLexicon(std::string_view model = "sorted3");

}  // namespace kvt

#endif  // KVT_KANJI_READING_LEXICON_H_

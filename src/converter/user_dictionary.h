// SPDX-License-Identifier: GPL-3.0-or-later
// A transcriber's dictionary for kanji-kana print: the readings of names and
// terms and how they are written. A pair applies to a whole Braille word (the
// text between spaces or punctuation) whose reading, phonetic as the Braille
// spells it or corrected as the kana output spells it, is the pair's; the
// word is then written as the pair says and kept out of the engine's input.
#ifndef KVT_CONVERTER_USER_DICTIONARY_H_
#define KVT_CONVERTER_USER_DICTIONARY_H_

#include <string_view>
#include <unordered_map>

#include "text/sjis.h"

namespace kvt {

class UserDictionary {
 public:
  // Adds a pair: `reading` in kana of any form (full- or half-width,
  // hiragana or katakana), `written` as it is to be printed. Both Shift-JIS.
  // A reading given twice keeps its first written form.
  void add(std::string_view reading, std::string_view written);

  // Whether `reading` (Shift-JIS) is kana alone, in any of the forms that add
  // takes: hiragana, katakana (ヴ, ヵ and ヶ too) and the long-vowel mark.
  static bool isKanaReading(std::string_view reading);

  // The written form of a word whose reading is `hiragana` (full-width
  // hiragana, Shift-JIS, no spaces), or nullptr.
  const SjisString* find(std::string_view hiragana) const;

  bool empty() const { return pairs_.empty(); }
  std::size_t size() const { return pairs_.size(); }

 private:
  std::unordered_map<SjisString, SjisString> pairs_;  // by full-width hiragana reading
};

}  // namespace kvt

#endif  // KVT_CONVERTER_USER_DICTIONARY_H_

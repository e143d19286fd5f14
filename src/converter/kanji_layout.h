// SPDX-License-Identifier: GPL-3.0-or-later
// Kanji-kana print (switch M): the hiragana text of a paragraph, joined from
// its Braille lines, laid out as modern print and its sentences converted by
// a kana-kanji engine.
//
// A paragraph starts with one full-width space; a heading or an indented item
// keeps its translated indentation. The word spaces go, except one between two
// Latin words (or numbers), which stays as an ASCII space; full-width Latin
// letters and digits become ASCII; Japanese punctuation stays full-width.
//
// A sentence ends after 。, ？ or ！, or at the end of the paragraph, and holds
// at most kMaxSentenceKana kana: a longer one is cut at a word space. Each
// sentence goes to the engine once, as UTF-8 hiragana without word spaces; what
// is not hiragana (Latin letters, digits, katakana, punctuation other than 、)
// is kept out of the engine's input, each such part standing as a space there
// (the engines keep spaces and convert the parts on each side apart), and is
// written as it was. A sentence that the engine fails on, or whose print holds
// a character that Shift-JIS has not, is written in its kana.
//
// The text comes as the Braille reads, without the long-vowel and particle
// rules (SpellingRules::WordsAndSokuon): each word (a run of hiragana between
// spaces and other characters) goes to the engine in the reading that
// ReadingChoice gives it. A word whose reading, as the Braille spells it or
// as the rules do, is in the user dictionary is written as the dictionary
// says and kept out of the engine's input like a Latin word.
#ifndef KVT_CONVERTER_KANJI_LAYOUT_H_
#define KVT_CONVERTER_KANJI_LAYOUT_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/reading_choice.h"
#include "converter/user_dictionary.h"
#include "kanji/engine_choice.h"
#include "kanji/kana_kanji_engine.h"
#include "text/sjis.h"
#include "text/utf8_codec.h"

namespace kvt {

inline constexpr std::size_t kMaxSentenceKana = 200;

class KanjiLayout {
 public:
  // What happened to a sentence that is written in its kana.
  enum class Trouble { EngineFailed, NotInShiftJis };
  // Told of each such sentence: its trouble, the engine's reason (UTF-8) for a
  // failure or the character's UTF-8 for the other, and the engine's name.
  using Report = std::function<void(Trouble trouble, std::string_view detail,
                                    std::string_view engine)>;
  // Gives the engine for the next sentence; it may change during a run (a
  // failing engine replaced by another). Called with the failure of the
  // engine it gave last, it returns a replacement or nullptr.
  using EngineFor = std::function<KanaKanjiEngine*(const KanaKanjiError* failed)>;

  // `dictionary`, when given, must outlive the layout.
  KanjiLayout(EngineFor engineFor, Report report, const UserDictionary* dictionary = nullptr);

  // The user dictionary for the lines to come (nullptr: none).
  void setUserDictionary(const UserDictionary* dictionary) { dictionary_ = dictionary; }
  // Whether words get the readings that ReadingChoice gives them (the
  // default); without, they go as the Braille spells them (switch D).
  void setReadingChoice(bool on) { choosing_ = on; }

  // Lays out one joined line of hiragana text in place: a paragraph when
  // `paragraph` (its leading white space replaced by one full-width space),
  // else a heading or an item, whose leading white space stays. An empty
  // line stays empty.
  void layOut(SjisString& line, bool paragraph);

 private:
  // A part of a sentence: hiragana for the engine, or print kept as it is.
  struct Piece {
    bool kana = false;
    SjisString text;
  };
  // A word of the user dictionary: bytes [begin, end) of the line.
  struct Written {
    std::size_t begin = 0;
    std::size_t end = 0;
    const SjisString* print = nullptr;
  };
  // Puts each word's reading in place in `text` (from byte `from` on), and
  // lists the words of the user dictionary in written_.
  void chooseReadings(SjisString& text, std::size_t from);
  void convertSentence(const std::vector<Piece>& pieces, SjisString& out);

  EngineFor engineFor_;
  Report report_;
  const UserDictionary* dictionary_;
  bool choosing_ = true;
  ReadingChoice readings_;
  std::vector<Written> written_;
  Utf8Encoder encoder_;
  Utf8Decoder decoder_;
};

// How a Converter with kanji-kana print gets its engine: chooseEngine, unless
// a test puts a factory of its own in its place (an empty one restores it).
using EngineFactory =
    std::function<EngineChoice(std::string_view name, const std::string& privateDirectory)>;
void setEngineFactory(EngineFactory factory);

}  // namespace kvt

#endif  // KVT_CONVERTER_KANJI_LAYOUT_H_

// SPDX-License-Identifier: GPL-3.0-or-later
// One input line to one output line: translation, kana orthography, the output
// form and the Ichitaro space markers.
#ifndef KVT_TRANSLATE_LINE_TRANSLATOR_H_
#define KVT_TRANSLATE_LINE_TRANSLATOR_H_

#include <cstdint>
#include <string_view>

#include "text/conversion_modes.h"
#include "text/sjis.h"
#include "text/spot_notes.h"
#include "translate/word_list.h"

namespace kvt {

// What a line's translation depends on, of a run's settings.
struct TranslationOptions {
  OutputMode outputMode = OutputMode::Ichitaro;
  HalfWidthMode halfWidthMode = HalfWidthMode::None;
  bool kanaInput = false;         // the lines are kana text, not Braille
  bool directConversion = false;  // no orthography rules, no right trim
  // Whether Ichitaro output gets its space markers here; a caller that joins
  // lines into one marks the joined line itself (markSpaces).
  bool spaceMarkers = true;
  // Kanji-kana print: the long-vowel and particle rules are left to the
  // layout, which chooses each word's reading (SpellingRules::WordsAndSokuon).
  bool kanjiReadings = false;
};

// Returns outputLine for inputLine (already cleaned and substituted for Braille
// input). With direct conversion, the space that the substitution appended to
// a Braille line is taken off the end again. `greekCellOrder` as for
// translateBrailleLine.
SjisString translateLine(std::string_view inputLine, bool& foreignQuoteCarry,
                         const TranslationOptions& options, const WordList& wordList,
                         std::string_view greekCellOrder);

// translateLine for the lines of one run. It keeps its working text from line
// to line, so that once that has grown to the longest line, a line costs no
// allocation. The word list must outlive it.
class LineTranslator {
 public:
  LineTranslator(const TranslationOptions& options, const WordList& wordList,
                 std::string_view greekCellOrder)
      : options_(options), wordList_(wordList), greekCellOrder_(greekCellOrder) {}

  // Writes translateLine's result into outputLine (its capacity is reused).
  // With `notes`, the doubtful spots of the translation (translateBrailleLine)
  // and the characters that the output form cannot hold (noteUnheldCharacters)
  // are appended to it, in bytes of inputLine.
  // REQUIRES: outputLine does not hold the bytes of inputLine.
  void translate(std::string_view inputLine, bool& foreignQuoteCarry,
                 SjisString& outputLine, SpotNotes* notes = nullptr);
  // The same for an input line that the caller no longer needs: kana input is
  // taken over without a copy, and a Braille line's memory is given back once it
  // is translated when it is long, so that a long line is not held three times
  // (input, kana and output) while its output is made. inputLine is left empty.
  // REQUIRES: inputLine and outputLine are different strings.
  void translateTaking(SjisString& inputLine, bool& foreignQuoteCarry,
                       SjisString& outputLine, SpotNotes* notes = nullptr);
  // translateTaking in two steps: the first takes the input line and notes
  // every spot of the line; finishLine then writes outputLine. Between them
  // the caller may let go of what it kept for the spots before the output's
  // memory is taken.
  void beginTaking(SjisString& inputLine, bool& foreignQuoteCarry, SpotNotes* notes = nullptr);
  // Post-processing and the output form of the line begun into outputLine.
  void finishLine(SjisString& outputLine);

 private:
  void makeOutput(SjisString& outputLine);
  // Notes what the output form cannot hold of the input line, when it has
  // double-byte characters.
  void noteInput(std::string_view inputLine, bool doubleBytes, SpotNotes* notes) const;

  const TranslationOptions options_;
  const WordList& wordList_;
  std::string_view greekCellOrder_;
  SjisString kana_;  // the half-width kana text before its output form
};

}  // namespace kvt

#endif  // KVT_TRANSLATE_LINE_TRANSLATOR_H_

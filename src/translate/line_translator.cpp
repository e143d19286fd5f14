// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/line_translator.h"

#include <utility>

#include "text/line_buffer.h"
#include "translate/braille_translator.h"
#include "translate/kana_convert.h"
#include "translate/space_markers.h"
#include "translate/spelling_rules.h"

namespace kvt {

SjisString translateLine(std::string_view inputLine, bool& foreignQuoteCarry,
                         const TranslationOptions& options, const WordList& wordList,
                         std::string_view greekCellOrder) {
  SjisString outputLine;
  LineTranslator(options, wordList, greekCellOrder)
      .translate(inputLine, foreignQuoteCarry, outputLine);
  return outputLine;
}

void LineTranslator::translate(std::string_view inputLine, bool& foreignQuoteCarry,
                               SjisString& outputLine, SpotNotes* notes) {
  if (options_.kanaInput) {
    kana_.assign(inputLine);
    noteInput(kana_, true, notes);
  } else {
    const bool doubleBytes =
        translateBrailleLine(inputLine, foreignQuoteCarry, greekCellOrder_, kana_, notes);
    noteInput(inputLine, doubleBytes, notes);
  }
  finishLine(outputLine);
}

void LineTranslator::translateTaking(SjisString& inputLine, bool& foreignQuoteCarry,
                                     SjisString& outputLine, SpotNotes* notes) {
  beginTaking(inputLine, foreignQuoteCarry, notes);
  finishLine(outputLine);
}

void LineTranslator::beginTaking(SjisString& inputLine, bool& foreignQuoteCarry,
                                 SpotNotes* notes) {
  if (options_.kanaInput) {
    kana_.swap(inputLine);
    noteInput(kana_, true, notes);
  } else {
    const bool doubleBytes =
        translateBrailleLine(inputLine, foreignQuoteCarry, greekCellOrder_, kana_, notes);
    noteInput(inputLine, doubleBytes, notes);
  }
  clearLineBuffer(inputLine);
}

// The translation copies every double-byte character of a Braille line as it
// stands, and the orthography rules and output forms keep their order, so the
// characters that the output cannot hold are found in the input line.
void LineTranslator::noteInput(std::string_view inputLine, bool doubleBytes,
                               SpotNotes* notes) const {
  if (notes != nullptr && doubleBytes) noteUnheldCharacters(inputLine, options_.outputMode, *notes);
}

void LineTranslator::finishLine(SjisString& outputLine) {
  outputLine.clear();
  makeOutput(outputLine);
  // The kana of a long line is not kept for the next one.
  clearLineBuffer(kana_);
}

void LineTranslator::makeOutput(SjisString& outputLine) {
  if (kana_.empty()) return;
  if (!options_.directConversion) {
    postProcessKana(kana_, wordList_,
                    options_.kanjiReadings ? SpellingRules::WordsAndSokuon : SpellingRules::All);
    kana_.resize(trimRightView(kana_).size());
  } else if (!options_.kanaInput && options_.outputMode != OutputMode::HalfKatakana &&
             kana_.back() == ' ') {
    // The input line's own trailing spaces stay, but not the one that the
    // symbol substitution appended to it (it does so to every non-empty
    // Braille line, except for half-width katakana output).
    kana_.pop_back();
  }
  switch (options_.outputMode) {
    case OutputMode::HalfKatakana:
      toHalfKatakana(kana_, outputLine);
      return;
    case OutputMode::HiraganaText:
    case OutputMode::Ichitaro:
      break;
  }
  toFullHiragana(kana_, options_.halfWidthMode, outputLine);
  if (options_.outputMode == OutputMode::HiraganaText || !options_.spaceMarkers) return;
  markSpaces(outputLine);
}

}  // namespace kvt

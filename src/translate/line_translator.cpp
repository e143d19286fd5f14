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
                               SjisString& outputLine) {
  if (options_.kanaInput) {
    kana_.assign(inputLine);
  } else {
    translateBrailleLine(inputLine, foreignQuoteCarry, greekCellOrder_, kana_);
  }
  finishLine(outputLine);
}

void LineTranslator::translateTaking(SjisString& inputLine, bool& foreignQuoteCarry,
                                     SjisString& outputLine) {
  if (options_.kanaInput) {
    kana_.swap(inputLine);
  } else {
    translateBrailleLine(inputLine, foreignQuoteCarry, greekCellOrder_, kana_);
  }
  clearLineBuffer(inputLine);
  finishLine(outputLine);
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
    postProcessKana(kana_, wordList_);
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

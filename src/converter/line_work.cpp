// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/line_work.h"

#include "input/line_cleanup.h"
#include "translate/space_cut.h"
#include "translate/space_markers.h"

namespace kvt {

TranslationOptions translationOptions(const ConversionSettings& settings) {
  TranslationOptions options;
  options.outputMode = settings.outputMode;
  options.halfWidthMode = settings.halfWidthMode;
  options.kanaInput = settings.kanaInput;
  options.directConversion = settings.directConversion;
  options.spaceMarkers = !settings.joinLines;
  return options;
}

LineWork::LineWork(const ConversionSettings& settings, const SymbolPairTable& pairTable,
                   const WordList& wordList, std::string_view greekCellOrder)
    : settings_(settings),
      substituter_(pairTable, settings.outputMode),
      translator_(translationOptions(settings), wordList, greekCellOrder) {}

void LineWork::prepare(SjisString& line, bool ruledChecked) {
  if (!ruledChecked && isRuledLine(line)) line.clear();
  if (settings_.kanaInput) return;
  if (settings_.foldCase) foldNabccCaseInPlace(line);
  prepareLine(line);
  substituter_.substitute(line);
}

bool LineWork::translate(const SjisString& line, bool& foreignQuoteCarry,
                         SjisString& outputLine) {
  translator_.translate(line, foreignQuoteCarry, outputLine);
  const bool empty = outputLine.empty();
  cut(outputLine);
  return empty;
}

bool LineWork::prepareAndTranslateTaking(SjisString& line, bool ruledChecked,
                                         bool& foreignQuoteCarry, SjisString& outputLine) {
  prepare(line, ruledChecked);
  translator_.translateTaking(line, foreignQuoteCarry, outputLine);
  const bool empty = outputLine.empty();
  cut(outputLine);
  return empty;
}

void LineWork::finishJoined(SjisString& outputLine) const {
  if (!settings_.joinLines) return;
  if (settings_.outputMode == OutputMode::Ichitaro) markSpaces(outputLine);
  if (settings_.cutSpaces) applySpaceCut(outputLine, settings_.outputMode);
}

void LineWork::cut(SjisString& outputLine) const {
  if (settings_.cutSpaces && !settings_.joinLines) applySpaceCut(outputLine, settings_.outputMode);
}

}  // namespace kvt

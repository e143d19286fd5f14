// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/line_work.h"

#include "input/line_cleanup.h"
#include "translate/space_cut.h"

namespace kvt {

TranslationOptions translationOptions(const ConversionSettings& settings) {
  TranslationOptions options;
  options.outputMode = settings.outputMode;
  options.halfWidthMode = settings.halfWidthMode;
  options.kanaInput = settings.kanaInput;
  options.directConversion = settings.directConversion;
  return options;
}

LineWork::LineWork(const ConversionSettings& settings, const SymbolPairTable& pairTable,
                   const WordList& wordList, std::string_view greekCellOrder)
    : settings_(settings),
      substituter_(pairTable, settings.outputMode),
      translator_(translationOptions(settings), wordList, greekCellOrder) {}

void LineWork::prepare(SjisString& line, bool ruledChecked) {
  if (!noting_) {
    if (!ruledChecked && isRuledLine(line)) line.clear();
    if (settings_.kanaInput) return;
    if (settings_.inputKind == InputKind::Nabcc) foldNabccCaseInPlace(line);
    prepareLine(line);
    substituter_.substitute(line);
    return;
  }
  spots_.clear();
  substitutionLog_.clear();
  removed_ = 0;
  if (!ruledChecked && isRuledLine(line)) {
    spots_.push_back({SpotKind::RuledLineCleared, 0, line.size()});
    line.clear();
  }
  if (settings_.kanaInput) return;
  if (settings_.inputKind == InputKind::Nabcc) foldNabccCaseInPlace(line);
  prepareLine(line, &spots_);
  if (!spots_.empty() && spots_.back().kind == SpotKind::ThreeCellRunRemoved) {
    removedAt_ = spots_.back().first;
    removed_ = spots_.back().end - removedAt_;
  }
  substituter_.substitute(line, &substitutionLog_);
}

bool LineWork::translate(const SjisString& line, bool& foreignQuoteCarry,
                         SjisString& outputLine) {
  translator_.translate(line, foreignQuoteCarry, outputLine,
                        noting_ ? &translationSpots_ : nullptr);
  if (noting_) mapTranslationSpots();
  const bool empty = outputLine.empty();
  cut(outputLine);
  return empty;
}

bool LineWork::prepareAndTranslateTaking(SjisString& line, bool ruledChecked,
                                         bool& foreignQuoteCarry, SjisString& outputLine) {
  prepare(line, ruledChecked);
  translator_.translateTaking(line, foreignQuoteCarry, outputLine,
                              noting_ ? &translationSpots_ : nullptr);
  if (noting_) mapTranslationSpots();
  const bool empty = outputLine.empty();
  cut(outputLine);
  return empty;
}

void LineWork::mapTranslationSpots() {
  if (translationSpots_.empty()) return;
  substitutionLog_.mapBack(translationSpots_.begin(), translationSpots_.end());
  if (removed_ > 0) {
    // The removed run lay before every byte from removedAt_ on.
    for (SpotNote& note : translationSpots_) {
      if (note.first >= removedAt_) note.first += removed_;
      if (note.end > removedAt_) note.end += removed_;
    }
  }
  spots_.insert(spots_.end(), translationSpots_.begin(), translationSpots_.end());
  translationSpots_.clear();
}

void LineWork::cut(SjisString& outputLine) const {
  if (settings_.cutSpaces) applySpaceCut(outputLine, settings_.outputMode);
}

}  // namespace kvt

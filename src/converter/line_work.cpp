// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/line_work.h"

#include "input/line_cleanup.h"
#include "text/line_buffer.h"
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
  options.kanjiReadings = settings.kanjiReadings;
  return options;
}

LineWork::LineWork(const ConversionSettings& settings, const SymbolPairTable& pairTable,
                   const WordList& wordList, std::string_view greekCellOrder)
    : settings_(settings),
      substituter_(pairTable, settings.outputMode),
      translator_(translationOptions(settings), wordList, greekCellOrder) {}

inline void LineWork::prepareSteps(SjisString& line, bool ruledChecked, SpotNotes* notes,
                                   SubstitutionLog* log) {
  if (!ruledChecked && isRuledLine(line)) {
    if (notes != nullptr) notes->push_back({SpotKind::RuledLineCleared, 0, line.size()});
    line.clear();
  }
  if (settings_.kanaInput) return;
  if (settings_.foldCase) foldNabccCaseInPlace(line);
  prepareLine(line, notes);
  substituter_.substitute(line, log);
}

void LineWork::prepare(SjisString& line, bool ruledChecked, std::string_view given) {
  SpotNotes* const notes = noting_ ? &spots_ : nullptr;
  if (noting_) {
    spots_.clear();
    given_ = given;
    ruledChecked_ = ruledChecked;
  }
  removed_ = 0;
  // Only a line whose translation notes spots needs the substitution's log,
  // and few lines have spots: a short line's log is made for such a line
  // alone, from the line as given (mapTranslationSpots). A long line's is
  // made as it is substituted, which spares a copy of the line, unless it
  // would outgrow the line (an edit for every few bytes).
  const bool logNow = noting_ && line.size() > kShortLineBytes;
  if (logNow) substitutionLog_.limitEdits(line.size() / sizeof(SubstitutionLog::Edit) + 64);
  prepareSteps(line, ruledChecked, notes, logNow ? &substitutionLog_ : nullptr);
  logged_ = logNow && substitutionLog_.complete();
  if (noting_ && !spots_.empty() && spots_.back().kind == SpotKind::ThreeCellRunRemoved) {
    removedAt_ = spots_.back().first;
    removed_ = spots_.back().end - removedAt_;
  }
}

bool LineWork::translate(const SjisString& line, bool& foreignQuoteCarry,
                         SjisString& outputLine) {
  translator_.translate(line, foreignQuoteCarry, outputLine,
                        noting_ ? &translationSpots_ : nullptr);
  if (noting_ && !translationSpots_.empty()) mapTranslationSpots();
  const bool empty = outputLine.empty();
  cut(outputLine);
  return empty;
}

void LineWork::prepareAndBeginTaking(SjisString& line, bool ruledChecked, std::string_view given,
                                     bool& foreignQuoteCarry) {
  prepare(line, ruledChecked, given);
  translator_.beginTaking(line, foreignQuoteCarry, noting_ ? &translationSpots_ : nullptr);
  if (noting_ && !translationSpots_.empty()) mapTranslationSpots();
  given_ = {};
}

bool LineWork::finishTaking(SjisString& outputLine) {
  translator_.finishLine(outputLine);
  const bool empty = outputLine.empty();
  cut(outputLine);
  return empty;
}

void LineWork::finishJoined(SjisString& outputLine) const {
  if (!settings_.joinLines) return;
  if (settings_.outputMode == OutputMode::Ichitaro) markSpaces(outputLine);
  if (settings_.cutSpaces) applySpaceCut(outputLine, settings_.outputMode);
}

void LineWork::mapTranslationSpots() {
  if (settings_.kanaInput) {
    // Kana lines are neither cleaned nor substituted.
    spots_.insert(spots_.end(), translationSpots_.begin(), translationSpots_.end());
    translationSpots_.clear();
    return;
  }
  if (!logged_) {
    // The line's preparation again, with the whole substitution's log.
    again_.assign(given_);
    substitutionLog_.limitEdits(SIZE_MAX);
    prepareSteps(again_, ruledChecked_, nullptr, &substitutionLog_);
    clearLineBuffer(again_);
  }
  substitutionLog_.mapBack(translationSpots_.begin(), translationSpots_.end());
  substitutionLog_.clear();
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
  if (settings_.cutSpaces && !settings_.joinLines) applySpaceCut(outputLine, settings_.outputMode);
}

}  // namespace kvt

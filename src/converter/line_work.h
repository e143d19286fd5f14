// SPDX-License-Identifier: GPL-3.0-or-later
// One logical input line's way to the line that is written.
#ifndef KVT_CONVERTER_LINE_WORK_H_
#define KVT_CONVERTER_LINE_WORK_H_

#include <cstdint>
#include <string_view>

#include "converter/settings.h"
#include "input/symbol_substitution.h"
#include "text/sjis.h"
#include "text/spot_notes.h"
#include "translate/line_translator.h"
#include "translate/word_list.h"

namespace kvt {

// The part of the settings that the translation of a line depends on.
TranslationOptions translationOptions(const ConversionSettings& settings);

// One line's way from the input to the output text: ruled lines, case folding
// (NABCC), blank lines and symbol substitution (Braille), translation and the
// space cut (switch C). The tables must outlive it.
class LineWork {
 public:
  LineWork(const ConversionSettings& settings, const SymbolPairTable& pairTable,
           const WordList& wordList, std::string_view greekCellOrder);

  // The steps before translation, in place. They do not depend on other lines.
  // A ruled line is emptied unless `ruledChecked` (the reader has done it).
  // `given` is the line as it was given (its bytes elsewhere, unchanged until
  // the line is translated): while spots are noted, the line is prepared
  // again from it when its translation has spots to map back.
  void prepare(SjisString& line, bool ruledChecked, std::string_view given);
  // Translates a prepared line (kept) into outputLine, then applies the space
  // cut. Returns whether the translation was empty (before the cut).
  bool translate(const SjisString& line, bool& foreignQuoteCarry, SjisString& outputLine);
  // prepare and translate, taking the line over (see LineTranslator::translateTaking),
  // in two steps: after the first, spots() holds the line's spots and `given`
  // is needed no more; the second writes outputLine and returns what
  // translate returns.
  void prepareAndBeginTaking(SjisString& line, bool ruledChecked, std::string_view given,
                             bool& foreignQuoteCarry);
  bool finishTaking(SjisString& outputLine);
  // When paragraphs are joined (switch L), translate leaves out the Ichitaro
  // space markers and the space cut: they belong to the joined line, and
  // finishJoined gives them to it. Otherwise finishJoined does nothing.
  void finishJoined(SjisString& outputLine) const;

  // Whether the doubtful spots of each line are noted (off at first): then
  // spots() holds those of the line last prepared and translated, in bytes of
  // the line as prepare was given it.
  void noteSpots(bool on) { noting_ = on; }
  const SpotNotes& spots() const { return spots_; }

 private:
  void cut(SjisString& outputLine) const;
  // The ruled line, the case folding, the clean-up and the substitution, with
  // the notes and the substitution's log when given.
  void prepareSteps(SjisString& line, bool ruledChecked, SpotNotes* notes, SubstitutionLog* log);
  // The translation's notes, in bytes of the prepared line, mapped back and
  // added to spots_.
  void mapTranslationSpots();

  const ConversionSettings& settings_;
  SymbolSubstituter substituter_;
  LineTranslator translator_;
  bool noting_ = false;
  SpotNotes spots_;
  SpotNotes translationSpots_;
  SubstitutionLog substitutionLog_;
  std::string_view given_;  // the line last prepared, as given
  bool ruledChecked_ = false;
  bool logged_ = false;  // substitutionLog_ is that of the line last prepared
  static constexpr std::size_t kShortLineBytes = 64 * 1024;
  SjisString again_;  // it prepared again, for the log
  // The run of "3" cells that prepare removed: [removedAt, removedAt + removed).
  std::size_t removedAt_ = 0;
  std::size_t removed_ = 0;
};

}  // namespace kvt

#endif  // KVT_CONVERTER_LINE_WORK_H_

// One input line to one output line: translation, kana orthography, the output
// form, the Ichitaro space markers; and the space cut of switch C.
#ifndef KVT_TRANSLATE_LINE_TRANSLATOR_H_
#define KVT_TRANSLATE_LINE_TRANSLATOR_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "driver/settings.h"
#include "text/sjis.h"

namespace kvt {

// Stands for a full-width space in Ichitaro output.
inline constexpr std::string_view kSpaceMarker = "\xFC\xFC";

// Words kept in katakana, in half-width katakana: two built in, then up to 100
// from "KVT-M.TBL".
struct WordList {
  static constexpr int kMaxWords = 102;
  std::vector<SjisString> words = {"\xCB\xDF\xAD\xB0", "\xCB\xAD\xB0"};  // ﾋﾟｭｰ, ﾋｭｰ
};

// Returns outputLine for inputLine (already cleaned and substituted for Braille
// input). With direct conversion, the space that the substitution appended to
// a Braille line is taken off the end again. `greekCellOrder` as for
// translateBrailleLine.
SjisString translateLine(std::string_view inputLine, std::int16_t& foreignQuoteCarry,
                         const ConversionSettings& settings, const WordList& wordList,
                         std::string_view greekCellOrder);

// translateLine for the lines of one run. It keeps its working text from line
// to line, so that once that has grown to the longest line, a line costs no
// allocation. The arguments must outlive it.
class LineTranslator {
 public:
  LineTranslator(const ConversionSettings& settings, const WordList& wordList,
                 std::string_view greekCellOrder)
      : settings_(settings), wordList_(wordList), greekCellOrder_(greekCellOrder) {}

  // Writes translateLine's result into outputLine (its capacity is reused).
  // REQUIRES: outputLine does not hold the bytes of inputLine.
  void translate(std::string_view inputLine, std::int16_t& foreignQuoteCarry,
                 SjisString& outputLine);
  // The same for an input line that the caller no longer needs: kana input is
  // taken over without a copy, and a Braille line's memory is given back once it
  // is translated when it is long, so that a long line is not held three times
  // (input, kana and output) while its output is made. inputLine is left empty.
  // REQUIRES: inputLine and outputLine are different strings.
  void translateTaking(SjisString& inputLine, std::int16_t& foreignQuoteCarry,
                       SjisString& outputLine);

 private:
  // Post-processing and the output form of kana_ into outputLine; then kana_
  // is emptied.
  void finishLine(SjisString& outputLine);
  void makeOutput(SjisString& outputLine);

  const ConversionSettings& settings_;
  const WordList& wordList_;
  std::string_view greekCellOrder_;
  SjisString kana_;  // the half-width kana text before its output form
};

// The orthography rules, in order, on half-width translator output.
void postProcessKana(SjisString& outputLine, const WordList& wordList);

// Switch C: a run of k spaces keeps k div 2 of them.
void applySpaceCut(SjisString& outputLine, OutputMode outputMode);

}  // namespace kvt

#endif  // KVT_TRANSLATE_LINE_TRANSLATOR_H_

// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/line_translator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "translate/code_tables.h"
#include "translate/space_markers.h"
#include "unit_support.h"

namespace kvt {
namespace {

std::string sj(std::string_view utf8) { return test::sjis(utf8); }

const std::string kMarker(kSpaceMarker);

// Whole lines in each output form are in tests/cases/whole_line.cases; here,
// what the library's lines do not show: the space that the symbol substitution
// appends, translating in place, and the carry between lines.

TranslationOptions settingsFor(OutputMode mode) {
  TranslationOptions settings;
  settings.outputMode = mode;
  return settings;
}

SjisString translate(std::string_view line, const TranslationOptions& settings) {
  bool carry = false;
  return translateLine(line, carry, settings, WordList{}, kGreekCellOrder);
}

// Direct conversion keeps the trailing spaces of the input line, but not the
// one that the symbol substitution appended to it (the last space of a
// substituted Braille line); kana input and half-width output get none.
TEST(TranslateLine, DirectConversionKeepsOnlyTheInputsSpaces) {
  TranslationOptions direct = settingsFor(OutputMode::Ichitaro);
  direct.directConversion = true;
  EXPECT_EQ(translate("[0LRU' ", direct), sj("こんにちはわ"));
  EXPECT_EQ(translate("[0LRU'  ", direct), sj("こんにちはわ") + kMarker);
  EXPECT_EQ(translate("[0LRU5 ", direct), sj("こんにちは？"));  // the space taken by ?
  direct.outputMode = OutputMode::HiraganaText;
  EXPECT_EQ(translate("[0LRU'  ", direct), sj("こんにちはわ　"));
  direct.outputMode = OutputMode::HalfKatakana;
  EXPECT_EQ(translate("[0LRU' ", direct), sj("ｺﾝﾆﾁﾊﾜ "));
  direct.outputMode = OutputMode::HiraganaText;
  direct.kanaInput = true;
  EXPECT_EQ(translate(sj("ｺｴ "), direct), sj("こえ　"));
}

// translateTaking gives translate's output and leaves the input empty, for
// kana input (whose bytes it takes) and Braille input, short and long lines.
TEST(TranslateLine, TakingTheInputGivesTheSameOutput) {
  TranslationOptions braille = settingsFor(OutputMode::Ichitaro);
  TranslationOptions kana = braille;
  kana.kanaInput = true;
  std::string longCells;
  while (longCells.size() < (2 << 20)) longCells += "[0LRU ";
  struct Row {
    const TranslationOptions& settings;
    std::string line;
  };
  const Row rows[] = {{braille, "[0LRU' "}, {braille, longCells}, {kana, sj("ｺﾚﾜ　　ﾃﾞﾝﾜ")}};
  const WordList words;
  for (const Row& row : rows) {
    bool carry = false;
    LineTranslator translator(row.settings, words, kGreekCellOrder);
    SjisString expected;
    translator.translate(row.line, carry, expected);
    SjisString input = row.line;
    SjisString output = "old";
    translator.translateTaking(input, carry, output);
    EXPECT_EQ(output, expected);
    EXPECT_EQ(input, "");
  }
}

TEST(TranslateLine, CarriesTheForeignQuotation) {
  const TranslationOptions settings = settingsFor(OutputMode::HalfKatakana);
  bool carry = false;
  EXPECT_EQ(translateLine("8A", carry, settings, WordList{}, ""), "a");
  EXPECT_TRUE(carry);
  EXPECT_EQ(translateLine("B0*", carry, settings, WordList{}, ""), sj("bｶ"));
  EXPECT_FALSE(carry);
}

}  // namespace
}  // namespace kvt

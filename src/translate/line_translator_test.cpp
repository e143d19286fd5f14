#include "translate/line_translator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "translate/code_tables.h"
#include "unit_support.h"

namespace kvt {
namespace {

std::string sj(std::string_view utf8) { return test::sjis(utf8); }

const std::string kMarker(kSpaceMarker);

struct Case {
  const char* input;     // UTF-8
  const char* expected;  // UTF-8
};

TEST(PostProcessKana, OrthographyRules) {
  const Case cases[] = {
      // Long vowel after an o- or u-row kana.
      {"ｺｰ", "ｺｳ"},
      {"ｺﾞｰ", "ｺﾞｳ"},
      {"ﾎﾟｰ", "ﾎﾟｳ"},
      {"ﾁｭｰ", "ﾁｭｳ"},
      {"ｶｰ ｹｰ ﾙｰ", "ｶｰ ｹｰ ﾙｰ"},
      {"ｺｰｰ", "ｺｳｰ"},
      {"ｰｺ", "ｰｺ"},
      {"ﾞｰ", "ﾞｰ"},
      // Sokuon after a space.
      {" ｯｯﾀ", " ･･ﾀ"},
      {"ｱ ｯ ｯｲ", "ｱ ･ ･ｲ"},
      {"ｱｯﾀ", "ｱｯﾀ"},
      // The particle は.
      {"ｺﾚﾜ ", "ｺﾚﾊ "},
      {"ｺﾚﾜ､", "ｺﾚﾊ､"},
      {"ｱﾉ ﾃﾞﾝﾜ ", "ｱﾉ ﾃﾞﾝﾜ "},
      {"ﾃﾞﾝﾜ ", "ﾃﾞﾝﾊ "},
      {"ﾜ ﾜ､", "ﾜ ﾊ､"},
      // The particle へ.
      {"ｴ ", "ﾍ "},
      {"ｶﾞｯｺｳｴ､", "ｶﾞｯｺｳﾍ､"},
      {"ｲｴﾉ ｲｴﾉ､ｲｴﾊ ｲｴﾊ､", "ｲﾍﾉ ｲﾍﾉ､ｲﾍﾊ ｲﾍﾊ､"},
      {"ｴﾉ  ｴﾉ ､ｴﾉ ﾏｴﾉ ", "ｴﾉ  ｴﾉ ､ｴﾉ ﾏｴﾉ "},
      {"ｲｴﾜ ", "ｲﾍﾊ "},  // は first, then へ before it
  };
  const WordList words;
  for (const Case& c : cases) {
    SjisString line = sj(c.input);
    postProcessKana(line, words);
    EXPECT_EQ(line, sj(c.expected)) << c.input;
  }
}

// The rules look at the characters before a kana, not at the bytes: a
// double-byte character whose trail byte equals a kana (0x88 0xCF ends in ﾏ,
// 0x88 0xB5 in ｵ, 0x88 0xDE in ﾞ, 0x88 0xDC in ﾜ) is not that kana.
TEST(PostProcessKana, LooksBackByCharacter) {
  struct Row {
    std::string input, expected;  // Shift-JIS
  };
  const std::string kAi = "\x88\x9F";  // 亜
  const Row rows[] = {
      {kAi + sj("ｺｰ"), kAi + sj("ｺｳ")},
      {kAi + sj("ｰ"), kAi + sj("ｰ")},
      {sj("ｺﾞｰ") + kAi, sj("ｺﾞｳ") + kAi},
      {"\x88\xB5" + sj("ｰ"), "\x88\xB5" + sj("ｰ")},
      {sj("ｺ") + "\x88\xDE" + sj("ｰ"), sj("ｺ") + "\x88\xDE" + sj("ｰ")},
      {kAi + sj(" ﾃﾞﾝﾜ "), kAi + sj(" ﾃﾞﾝﾜ ")},
      {kAi + sj("ﾃﾞﾝﾜ "), kAi + sj("ﾃﾞﾝﾊ ")},
      {sj("　ﾃﾞﾝﾜ "), sj("　ﾃﾞﾝﾊ ")},
      {"\x88\xDC ", "\x88\xDC "},
      {kAi + sj("ｴﾉ "), kAi + sj("ﾍﾉ ")},
      {"\x88\xCF" + sj("ｴﾉ "), "\x88\xCF" + sj("ﾍﾉ ")},
      {sj("ﾏｴﾉ") + kAi + sj("ｴ､"), sj("ﾏｴﾉ") + kAi + sj("ﾍ､")},
  };
  const WordList words;
  for (const Row& row : rows) {
    SjisString line = row.input;
    postProcessKana(line, words);
    EXPECT_EQ(line, row.expected) << ::testing::PrintToString(row.input);
  }
}

TEST(PostProcessKana, ListedWordsKeepTheirSpelling) {
  WordList words;
  words.words.push_back(sj("ｺｰﾋｰ"));
  const Case cases[] = {
      {"ﾋﾟｭｰ", "ピュー"},
      {"ﾋｭｰﾋｭｰ ﾄ", "ヒューヒュー ﾄ"},
      {"ｱﾂｲ ｺｰﾋｰｴ ", "ｱﾂｲ コーヒーﾍ "},
      {"ｺｰﾋｰｺｰﾋｰ", "コーヒーコーヒー"},
  };
  for (const Case& c : cases) {
    SjisString line = sj(c.input);
    postProcessKana(line, words);
    EXPECT_EQ(line, sj(c.expected)) << c.input;
  }
}

ConversionSettings settingsFor(OutputMode mode) {
  ConversionSettings settings;
  settings.outputMode = mode;
  return settings;
}

SjisString translate(std::string_view line, const ConversionSettings& settings) {
  std::int16_t carry = 0;
  return translateLine(line, carry, settings, WordList{}, kGreekCellOrder);
}

TEST(TranslateLine, OutputForms) {
  const ConversionSettings hiragana = settingsFor(OutputMode::HiraganaText);
  EXPECT_EQ(translate("[0LRU ", hiragana), sj("こんにちは"));
  EXPECT_EQ(translate("'*:3 ]0]B ", hiragana), sj("わかさー　せんせい"));
  EXPECT_EQ(translate("", hiragana), "");
  EXPECT_EQ(translate("[0LRU", settingsFor(OutputMode::HalfKatakana)), sj("ｺﾝﾆﾁﾊ"));
  EXPECT_EQ(translate("[0LRU' ", settingsFor(OutputMode::Ichitaro)), sj("こんにちはは"));

  ConversionSettings digits = hiragana;
  digits.halfWidthMode = HalfWidthMode::DigitsOnly;
  EXPECT_EQ(translate("#AB;AB ", digits), sj("12ａｂ"));
}

// Direct conversion keeps the trailing spaces of the input line, but not the
// one that the symbol substitution appended to it (the last space of a
// substituted Braille line); kana input and half-width output get none.
TEST(TranslateLine, DirectConversionKeepsOnlyTheInputsSpaces) {
  ConversionSettings direct = settingsFor(OutputMode::Ichitaro);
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

TEST(TranslateLine, KanaInputIsNotTranslated) {
  ConversionSettings settings = settingsFor(OutputMode::HiraganaText);
  settings.kanaInput = true;
  EXPECT_EQ(translate(sj("ｺﾚﾜ ﾃﾞﾝﾜ ﾃﾞｽ"), settings), sj("これは　でんわ　です"));
  EXPECT_EQ(translate(sj("ｺｴ"), settings), sj("こえ"));  // no appended space, no particle
}

// translateTaking gives translate's output and leaves the input empty, for
// kana input (whose bytes it takes) and Braille input, short and long lines.
TEST(TranslateLine, TakingTheInputGivesTheSameOutput) {
  ConversionSettings braille = settingsFor(OutputMode::Ichitaro);
  ConversionSettings kana = braille;
  kana.kanaInput = true;
  std::string longCells;
  while (longCells.size() < (2 << 20)) longCells += "[0LRU ";
  struct Row {
    const ConversionSettings& settings;
    std::string line;
  };
  const Row rows[] = {{braille, "[0LRU' "}, {braille, longCells}, {kana, sj("ｺﾚﾜ　　ﾃﾞﾝﾜ")}};
  const WordList words;
  for (const Row& row : rows) {
    std::int16_t carry = 0;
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
  const ConversionSettings settings = settingsFor(OutputMode::HalfKatakana);
  std::int16_t carry = 0;
  EXPECT_EQ(translateLine("8A", carry, settings, WordList{}, ""), "a");
  EXPECT_EQ(carry, 1);
  EXPECT_EQ(translateLine("B0*", carry, settings, WordList{}, ""), sj("bｶ"));
  EXPECT_EQ(carry, 0);
}

TEST(TranslateLine, IchitaroSpaceMarkers) {
  ConversionSettings settings = settingsFor(OutputMode::Ichitaro);
  settings.kanaInput = true;
  EXPECT_EQ(translate(sj("あ　　　い"), settings),
            sj("あ") + kMarker + sj("　") + kMarker + sj("い"));
  EXPECT_EQ(translate(sj("　　"), settings), "");  // trimmed before the markers
  // A trail byte 0x81 before "@" is no full-width space.
  settings.halfWidthMode = HalfWidthMode::AlphanumericsAndSymbols;
  EXPECT_EQ(translate("\x8A\x81@", settings), "\x8A\x81@");
}

TEST(ApplySpaceCut, KeepsHalfOfEveryRun) {
  struct Row {
    OutputMode mode;
    std::string line;
    std::string expected;
  };
  const Row rows[] = {
      {OutputMode::HiraganaText, sj("あ　　　い"), sj("あ　い")},
      {OutputMode::HiraganaText, sj("あ　い う"), sj("あいう")},
      {OutputMode::HalfKatakana, "a   b", "a b"},
      {OutputMode::HalfKatakana, "a  b", "a b"},
      {OutputMode::HalfKatakana, "a b ", "ab"},
      {OutputMode::HalfKatakana, "", ""},
      {OutputMode::Ichitaro, sj("あ") + kMarker + sj("　") + kMarker + sj("い"), sj("あ　い")},
      {OutputMode::Ichitaro, sj("あ") + kMarker, sj("あ")},
      // 0xFC 0xFC across two characters is no marker.
      {OutputMode::Ichitaro, "\xE0\xFC\xFC\x40", "\xE0\xFC\xFC\x40"},
  };
  for (const Row& row : rows) {
    SjisString line = row.line;
    applySpaceCut(line, row.mode);
    EXPECT_EQ(line, row.expected) << static_cast<int>(row.mode) << " " << row.line;
  }
}

}  // namespace
}  // namespace kvt

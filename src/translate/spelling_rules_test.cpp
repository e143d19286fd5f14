// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/spelling_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit_support.h"

namespace kvt {
namespace {

std::string sj(std::string_view utf8) { return test::sjis(utf8); }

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

// Kanji-kana print takes the line without the long-vowel and particle rules
// and applies them itself: both steps give what all the rules give.
TEST(PostProcessKana, RulesInTwoSteps) {
  const char* const lines[] = {"ｺｰﾋｰ ﾜ ｯﾀ ｲｴﾉ ﾃﾞﾝﾜ ｺﾚﾜ､ｶﾞｯｺｳｴ ", "ｶﾅ ｺｰﾄﾞ ｲｴﾜ ",
                               "ﾌﾟﾛｸﾞﾗﾑ ｵｰﾌﾟﾝ ｴﾉ"};
  WordList words;
  words.words.push_back(sj("ｺｰﾄﾞ"));
  for (const char* input : lines) {
    SjisString all = sj(input);
    postProcessKana(all, words);
    SjisString first = sj(input);
    postProcessKana(first, words, SpellingRules::WordsAndSokuon);
    EXPECT_NE(first, all) << input;
    correctSpelling(first);
    EXPECT_EQ(first, all) << input;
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

}  // namespace
}  // namespace kvt

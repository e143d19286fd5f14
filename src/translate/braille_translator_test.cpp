// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/braille_translator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "translate/code_tables.h"
#include "unit_support.h"

namespace kvt {
namespace {

std::string sj(std::string_view utf8) { return test::sjis(utf8); }

std::string translate(std::string_view line, std::string_view greek = kGreekCellOrder) {
  bool carry = false;
  return translateBrailleLine(line, carry, greek);
}

struct Case {
  const char* cells;
  const char* expected;  // UTF-8
};

void expectAll(const std::vector<Case>& cases, std::string_view greek = kGreekCellOrder) {
  for (const Case& c : cases) {
    EXPECT_EQ(translate(c.cells, greek), sj(c.expected)) << "cells: " << c.cells;
  }
}

TEST(TranslateBrailleLine, KanaAndPrefixCells) {
  expectAll({
      {"[0LRU", "ｺﾝﾆﾁﾊ"},
      {"\"*1[C", "ｶﾞｯｺｳ"},
      {"@*3", "ｷｬｰ"},
      {"  ", "  "},
      {"*", "ｶ"},
      {"\"*", "ｶﾞ"},
      {"\"U\"$", "ﾊﾞｹﾞ"},
      {"\"2", "2ﾞ"},  // a symbol cell after dot 5 is written with the mark as it stands
      {",U", "ﾊﾟ"},
      {",V,X,&,!", "ﾋﾟﾌﾟﾍﾟﾎﾟ"},
      {",-,2", ":｣"},
      {", *,'*", " ｶ ｶ"},
      {"@*", "ｷｬ"},
      {"^*", "ｷﾞｬ"},
      {".N", "ﾃｭ"},
      {"5U", "ﾌｧ"},
      {"4U", "ｳﾞｧ"},
      {"_+", "ｳﾞｭ"},
      {"@A*", "ｶ"},    // ｱ has no contracted sound: prefix and cell both go
      {"\"@*", "ｷｬ"},  // a later prefix replaces a pending one
      {"\" ", "･"},
      {"\"1", ":"},
      {"\"7*\"-", "[ｶ{"},
      {"\"", "･"},
      {",", ""},
      {"@", ""},
      {"*\x0C*", "ｶｶ"},
      {"\t*", "\tｶ"},
  });
  // A character that is not a cell is copied and drops the pending prefix.
  EXPECT_EQ(translate("\x22" + sj("あ") + "*"), sj("あｶ"));
}

// Every row of the contracted-sound tables, read out cell by cell.
TEST(TranslateBrailleLine, ContractedSounds) {
  struct Table {
    char prefix;
    const char* cells;
    const char* sounds;  // UTF-8, one per cell, separated by spaces
  };
  const Table tables[] = {
      {'@', "F]RQ*%[:?WONTKMSUX!ZY)EDJ$P&=G\\",
       "ｲｪ ｼｪ ﾃｨ ﾁｪ ｷｬ ｷｭ ｷｮ ｼｬ ｼｭ ｼｮ ﾁｬ ﾁｭ ﾁｮ ﾆｬ ﾆｭ ﾆｮ ﾋｬ ﾋｭ ﾋｮ ﾐｬ ﾐｭ ﾐｮ ﾘｬ ﾘｭ ﾘｮ "
       "ｷｪ ﾆｪ ﾋｪ ﾐｪ ﾘｪ ｽｨ"},
      {'^', "*%[:?WONTUX!R]$Q&\\",
       "ｷﾞｬ ｷﾞｭ ｷﾞｮ ｼﾞｬ ｼﾞｭ ｼﾞｮ ﾁﾞｬ ﾁﾞｭ ﾁﾞｮ ﾋﾞｬ ﾋﾞｭ ﾋﾞｮ ﾃﾞｨ ｼﾞｪ ｷﾞｪ ﾁﾞｪ ﾋﾞｪ ｽﾞｨ"},
      {'.', "UX!N+&>", "ﾋﾟｬ ﾋﾟｭ ﾋﾟｮ ﾃｭ ﾌｭ ﾋﾟｪ ﾌｮ"},
      {'5', "BFI*<$[ORNQTUV&!A", "ｳｨ ｳｪ ｳｫ ｸｧ ｸｨ ｸｪ ｸｫ ﾂｧ ﾂｨ ﾄｩ ﾂｪ ﾂｫ ﾌｧ ﾌｨ ﾌｪ ﾌｫ ｳｧ"},
      {'4', "NUV&!*<$[", "ﾄﾞｩ ｳﾞｧ ｳﾞｨ ｳﾞｪ ｳﾞｫ ｸﾞｧ ｸﾞｨ ｸﾞｪ ｸﾞｫ"},
      {'_', "N+>", "ﾃﾞｭ ｳﾞｭ ｳﾞｮ"},
  };
  for (const Table& table : tables) {
    std::istringstream sounds(table.sounds);
    for (const char* cell = table.cells; *cell != '\0'; ++cell) {
      std::string sound;
      sounds >> sound;
      EXPECT_EQ(translate(std::string{table.prefix, *cell}), sj(sound)) << table.prefix << *cell;
    }
    std::string extra;
    EXPECT_FALSE(sounds >> extra) << "more sounds than cells for " << table.prefix;
  }
}

TEST(TranslateBrailleLine, QuestionMarkAndFullStop) {
  expectAll({
      {"5 ", "?"},
      {"5", "?"},
      {"5 *", "?ｶ"},
      {"57*7", "?(ｶ)"},
      {"5-*-", "?｢ｶ｣"},
      {"571", "?]"},
      {"4", "｡"},
      {"4 *", "｡ｶ"},
      {"47*7", "｡(ｶ)"},
      {"5J*", "ｶ"},   // ﾛ after dots 26 is nothing at all
      {"4A", ""},     // nor ｱ after dots 256
      {"5,U", "ﾊﾟ"},  // a new prefix wins over the question mark
  });
}

// The brackets and pair signs of kana reading, and their pairing within one line.
TEST(TranslateBrailleLine, BracketsAndPairSigns) {
  expectAll({
      {"71", "]"},    {"72", ">"},      {"-1", "}"},      {"-2", "｣"},          {"6 *", "!ｶ"},
      {"6", "!"},     {"67*7", "!(ｶ)"}, {"6-*-", "!｢ｶ｣"}, {"6*", "ｶ"},          {"2*", "ｶ"},
      {"7*7", "(ｶ)"}, {"7*77", "(ｶ)("}, {"-*-", "｢ｶ｣"},   {"-*-  -", "｢ｶ｣  ｢"}, {"; *", "､ｶ"},
      {";", "､"},     {";'*", "｢ｶ"},    {";-*", "｢ｶ"},    {";7", "<"},
  });
  // Both toggles start afresh on every line.
  bool carry = false;
  EXPECT_EQ(translateBrailleLine("7*", carry, kGreekCellOrder), "(\xB6");
  EXPECT_EQ(translateBrailleLine("-*", carry, kGreekCellOrder), "\xA2\xB6");
  EXPECT_EQ(translateBrailleLine("7-", carry, kGreekCellOrder), "(\xA2");
}

TEST(TranslateBrailleLine, SymbolPairs) {
  expectAll({
      {"--", "ｶﾗ"},
      {"#'A", "'1"},
      {"55", ">"},
      {"59", "+-"},
      {"99", "<"},
      {"44", ">="},
      {"66", "<="},
      {"33 ", "- "},
      {"33", "-"},
      {"33A", "=ｱ"},
      {"9#A", "-1"},
      {"5#A", "+1"},
      {"-#A", "｢1"},  // without a running number `-#` is no pair
      {"#A-#B", "1-2"},
      {"#A;P ", "1% "},
      {";P ", "p "},
  });
}

TEST(TranslateBrailleLine, Numbers) {
  expectAll({
      {"#AB", "12"},
      {"#A1E", "1.5"},
      {"#C3JJ", "3:00"},
      {"#A' ", "1ﾜ "},
      {"#A'", "1ﾜ"},
      {"#A-A", "1ｱ"},
      {"#A-*", "1｢ｶ"},
      {"#A4 ", "1. "},
      {"#A4*", "1ｸﾞｧ"},  // `4` ending a number before a kana is the dots-256 prefix
      {"#A4A", "1"},
      {"#AJJ*", "100ｶ"},
      {"#A *", "1 ｶ"},
      {"#A#B", "12"},
  });
}

// A dot-3 cell in a number is the comma only before a group of exactly three digits.
TEST(TranslateBrailleLine, DigitGroupComma) {
  expectAll({
      {"#A'JJJ", "1,000"},
      {"#A'JJJ ", "1,000 "},
      {"#A'EJJ0", "1,500ﾝ"},
      {"#AB'CDE'FGH", "12,345,678"},
      {"#A'JJJ1E", "1,000.5"},
      {"#A'JJ", "1ﾜﾛﾛ"},
      {"#A'JJJJ", "1ﾜﾛﾛﾛﾛ"},
      {"#A'J*JJ", "1ﾜﾛｶﾛﾛ"},
  });
}

TEST(TranslateBrailleLine, LettersAndCapitals) {
  expectAll({
      {";AB *", "ab ｶ"},
      {";,AB", "Ab"},
      {";,,AB ", "AB "},
      {";,A,B", "AB"},
      {";,,AB,C", "ABC"},
      {";,1A", ",a"},     // a capital sign used up by a non-letter
      {",AB *", "Ab *"},  // the capital word goes on past the space
      {",,AB C", "AB c"},
      {";!", ""},
      {";.0", ""},
      {";A\"1B", "a:b"},
      {";A\"*", "aｶﾞ"},
      {"8A\"B0", "a\"b"},
      {";A#B", "a2"},
      {";A7*7", "a(ｶ)"},
      {"8#AB0", "12"},
      {"8A;,B0", "aB"},
  });
  EXPECT_EQ(translate(";A" + sj("あ") + "*"), sj("aあｶ"));
  EXPECT_EQ(translate("8A" + sj("あ") + "*0"), sj("aあ*"));
}

// Dots 36 after a Latin word joins it to the kana that follow and writes
// nothing; before another Latin word, a quotation or a number it is a hyphen.
TEST(TranslateBrailleLine, ConnectorAfterALatinWord) {
  expectAll({
      {";,X-]0", "Xｾﾝ"},        // X線
      {";,TOKYO-T", "Tokyoﾄ"},  // Tokyoと
      {",,AB-*", "ABｶ"},        // after a capital word too
      {";,C-,XE?", "Cﾌﾟﾗｽ"},    // a dot 6 after it is the semi-voiced prefix
      {";A-", "a"},
      {";,,MS-;,,DOS", "MS-DOS"},
      {";,CTRL-;,Z", "Ctrl-Z"},
      {";,A-#A", "A-1"},
      {";A-8B0", "a-b"},
      {"8A-*", "a-ｶ"},  // inside a quotation it is always the hyphen
  });
}

TEST(TranslateBrailleLine, GreekLetters) {
  expectAll({
      {";.AB", "ΑΒ"},
      {";@A", "α"},
      {";@W", "ω"},
      {";.W", "Ω"},
      {";.A*", "Α*"},
      {";@A B", "α ｲ"},
      {"8@A B0", "α b"},
      {"8@A;B0", "αb"},
      {"8.A,B0", "ΑB"},
  });
  // Without Greek (half-width katakana output) the cell byte itself is written.
  expectAll({{";@A", "A"}, {";.AB", "Ab"}}, "");
}

TEST(TranslateBrailleLine, ForeignQuotationCarriesAcrossLines) {
  bool carry = false;
  EXPECT_EQ(translateBrailleLine("*8A", carry, kGreekCellOrder), sj("ｶa"));
  EXPECT_TRUE(carry);
  EXPECT_EQ(translateBrailleLine("", carry, kGreekCellOrder), "");
  EXPECT_TRUE(carry);
  EXPECT_EQ(translateBrailleLine("B 0*", carry, kGreekCellOrder), sj("b ｶ"));
  EXPECT_FALSE(carry);
  EXPECT_EQ(translateBrailleLine(";A", carry, kGreekCellOrder), "a");
  EXPECT_FALSE(carry);
  EXPECT_EQ(translateBrailleLine(",A", carry, kGreekCellOrder), "A");
  EXPECT_FALSE(carry);
}

// Whatever the bytes, the walk ends and copies what is not a cell.
TEST(TranslateBrailleLine, AnyBytes) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (int b = 0; b < 256; ++b) all += static_cast<char>(255 - b);
  bool carry = false;
  for (std::size_t from = 0; from < all.size(); from += 7) {
    const std::string_view line = std::string_view(all).substr(from, 40);
    translateBrailleLine(line, carry, kGreekCellOrder);
    translateBrailleLine(line, carry, "");
  }
  EXPECT_EQ(translate("\x81"), "\x81");  // a lead byte alone at the end
}

}  // namespace
}  // namespace kvt

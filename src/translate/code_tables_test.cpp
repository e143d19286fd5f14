/*
 * Checks the fixed cell and kana tables at their ends and at the entries that break a pattern.
 * Most lookups turn a cell character into a 1-based table index through cellNumber, so an error
 * there fails many of these tests together. One sweep covers all 64 kana entries; the other table
 * checks are samples.
 */
#include "translate/code_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace kvt {
namespace {

TEST(CodeTables, CellTest) {
  EXPECT_TRUE(isCell(0x20));
  EXPECT_TRUE(isCell(0x5F));
  EXPECT_FALSE(isCell(0x60));
  EXPECT_FALSE(isCell(0x1F));
  EXPECT_FALSE(isCell(0x0C));
  EXPECT_FALSE(isCell(0xB1));
  // Both ends of the index range: 0x20 - 0x1F = 1 and 0x5F - 0x1F = 64.
  EXPECT_EQ(cellNumber(' '), 1);
  EXPECT_EQ(cellNumber('_'), 64);
}

TEST(CodeTables, KanaCellsOfPrefixAndSymbolCellsAreThemselves) {
  for (char c : std::string("\"#,-.245678;@^_")) {
    EXPECT_EQ(kanaCell(cellNumber(c)), static_cast<unsigned char>(c)) << c;
  }
  EXPECT_EQ(kanaCell(cellNumber('1')), 0xAF);  // ｯ
  EXPECT_EQ(kanaCell(cellNumber('3')), 0xB0);  // ｰ
  EXPECT_EQ(kanaCell(cellNumber('A')), 0xB1);  // ｱ
  EXPECT_EQ(kanaCell(cellNumber('[')), 0xBA);  // ｺ
  EXPECT_EQ(kanaCell(cellNumber('0')), 0xDD);  // ﾝ
}

TEST(CodeTables, EveryKanaEntryIsKanaOrItsOwnCell) {
  for (int n = 1; n <= 64; ++n) {
    unsigned char k = kanaCell(n);
    // n + 0x1F undoes cellNumber: n = 3 must give its own cell 0x22, while n = 2 passes as the
    // kana byte 0xCE.
    EXPECT_TRUE(k >= 0xA6 || k == n + 0x1F) << n;
  }
}

TEST(CodeTables, LetterCells) {
  struct {
    char cell;
    unsigned char letter;
  } rows[] = {{'A', 'a'}, {'Z', 'z'}, {'$', '\\'}, {'"', ')'}, {'7', '"'}, {'\\', '|'},
              {':', '~'}, {'.', 0xDE}, {'0', 0xDD}, {'!', 0xCE}, {'[', '@'}, {'@', '('}};
  for (const auto& row : rows) EXPECT_EQ(letterCell(cellNumber(row.cell)), row.letter) << row.cell;
}

TEST(CodeTables, KanaLetters) {
  struct {
    unsigned char byte;
    bool letter;
  } rows[] = {
      {'A', true},   {'a', true},   {'!', true},   {'0', true},   {'\'', true},  {'{', true},
      {0xB1, true},  {0xDD, true},  {0xD2, true},  {0xA6, true},  {'=', false},  {'1', false},
      {'3', false},  {' ', false},  {'-', false},  {'7', false},  {',', false},  {'@', false},
      {'`', false},  {0x7F, false}, {0xAF, false}, {0xB0, false}, {0xA5, false}, {0xDE, false},
      {0x81, false}, {0x0A, false},
  };
  // The int keeps a failing byte readable as a number, since many rows are not printable ASCII.
  for (const auto& row : rows) EXPECT_EQ(isKanaLetter(row.byte), row.letter) << int{row.byte};
}

TEST(CodeTables, GreekPositions) {
  EXPECT_EQ(greekPosition(kGreekCellOrder, 'A'), 1);
  EXPECT_EQ(greekPosition(kGreekCellOrder, 'W'), 24);
  EXPECT_EQ(greekPosition(kGreekCellOrder, 'C'), 0);
  // With an empty order every cell is absent, so no cell counts as Greek.
  EXPECT_EQ(greekPosition("", 'A'), 0);
}

TEST(CodeTables, KanaOrderList) {
  EXPECT_EQ(kanaOrderEntry(0), "\xA7");
  // Voiced forms sit one place after the plain kana and semi-voiced two (46, 47, 48); combinedCode
  // relies on this spacing.
  EXPECT_EQ(kanaOrderEntry(11), "\xB6\xDE");  // ガ
  EXPECT_EQ(kanaOrderEntry(48), "\xCA\xDF");  // パ
  EXPECT_EQ(kanaOrderEntry(77), kanaOrderEntry(78));
  EXPECT_EQ(kanaOrderEntry(79), kanaOrderEntry(3));
  EXPECT_EQ(kanaOrderEntry(80), kanaOrderEntry(7));
  EXPECT_EQ(kanaOrderEntry(82), "\xDD");
  EXPECT_EQ(kanaOrderEntry(83), "\xB3\xDE");
  EXPECT_EQ(kanaOrderEntry(85), "\xB6\xDE");
}

}  // namespace
}  // namespace kvt

// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/braille_cells.h"

#include <gtest/gtest.h>

#include <string>

namespace kvt {
namespace {

// Pins the cell lookups at the edges of their ranges and checks that the kana table and the dot
// patterns agree with the cell numbering.
TEST(BrailleCells, CellTest) {
  EXPECT_TRUE(isCell(0x20));
  EXPECT_TRUE(isCell(0x5F));
  EXPECT_FALSE(isCell(0x60));
  EXPECT_FALSE(isCell(0x1F));
  EXPECT_FALSE(isCell(0x0C));
  EXPECT_FALSE(isCell(0xB1));
  EXPECT_EQ(cellNumber(' '), 1);
  EXPECT_EQ(cellNumber('_'), 64);
}

TEST(BrailleCells, KanaCellsOfPrefixAndSymbolCellsAreThemselves) {
  // A std::string leaves out the literal's final null byte, whose cell number would lie outside
  // the table.
  for (char c : std::string("\"#,-.245678;@^_")) {
    EXPECT_EQ(kanaCell(cellNumber(c)), static_cast<unsigned char>(c)) << c;
  }
  EXPECT_EQ(kanaCell(cellNumber('1')), 0xAF);  // ｯ
  EXPECT_EQ(kanaCell(cellNumber('3')), 0xB0);  // ｰ
  EXPECT_EQ(kanaCell(cellNumber('A')), 0xB1);  // ｱ
  EXPECT_EQ(kanaCell(cellNumber('[')), 0xBA);  // ｺ
  EXPECT_EQ(kanaCell(cellNumber('0')), 0xDD);  // ﾝ
}

TEST(BrailleCells, EveryKanaEntryIsKanaOrItsOwnCell) {
  for (int n = 1; n <= 64; ++n) {
    unsigned char k = kanaCell(n);
    // n + 0x1F undoes cellNumber: entry 3 may be 0x22, the cell itself.
    EXPECT_TRUE(k >= 0xA6 || k == n + 0x1F) << n;
  }
}

// The full cell is the special case: its table entry is 0xD2, a letter as a byte, yet '=' must not
// count as one. Lower case follows its upper-case cell, so '{' is a letter like '[' and '`' is
// none, like '@'. 0xA5 and 0xDE lie just outside the kana range.
TEST(BrailleCells, KanaLetters) {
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
  for (const auto& row : rows) EXPECT_EQ(isKanaLetter(row.byte), row.letter) << int{row.byte};
}

// Every six-dot pattern has one cell and back; the empty cell has no dots.
TEST(BrailleCells, DotsAndCellsRoundTrip) {
  for (unsigned dots = 0; dots < 64; ++dots) {
    const auto cell = static_cast<unsigned char>(cellFromDots(dots));
    EXPECT_TRUE(isCell(cell)) << dots;
    // Getting all 64 patterns back also proves that no two share a cell.
    EXPECT_EQ(dotsOfCell(cell), dots) << dots;
  }
  EXPECT_EQ(cellFromDots(0), ' ');
  EXPECT_EQ(dotsOfCell('A'), 1u);  // dot 1
}

}  // namespace
}  // namespace kvt

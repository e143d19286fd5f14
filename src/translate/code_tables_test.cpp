// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/code_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace kvt {
namespace {

TEST(CodeTables, LetterCells) {
  struct {
    char cell;
    unsigned char letter;
  } rows[] = {{'A', 'a'}, {'Z', 'z'}, {'$', '\\'}, {'"', ')'}, {'7', '"'}, {'\\', '|'},
              {':', '~'}, {'.', 0xDE}, {'0', 0xDD}, {'!', 0xCE}, {'[', '@'}, {'@', '('}};
  for (const auto& row : rows) EXPECT_EQ(letterCell(cellNumber(row.cell)), row.letter) << row.cell;
}

TEST(CodeTables, GreekPositions) {
  EXPECT_EQ(greekPosition(kGreekCellOrder, 'A'), 1);
  EXPECT_EQ(greekPosition(kGreekCellOrder, 'W'), 24);
  EXPECT_EQ(greekPosition(kGreekCellOrder, 'C'), 0);
  EXPECT_EQ(greekPosition("", 'A'), 0);
}

TEST(CodeTables, KanaOrderList) {
  EXPECT_EQ(kanaOrderEntry(0), "\xA7");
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

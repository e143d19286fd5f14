// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/braille_translator.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "translate/code_tables.h"
#include "unit_support.h"

namespace kvt {
namespace {

std::string sj(std::string_view utf8) { return test::sjis(utf8); }

// What each line of cells gives is in tests/cases/cell_walk.cases; here, the
// carry between lines and the walk over any bytes.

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
  carry = false;
  EXPECT_EQ(translateBrailleLine("\x81", carry, kGreekCellOrder), "\x81");  // a lead byte alone at the end
}

}  // namespace
}  // namespace kvt

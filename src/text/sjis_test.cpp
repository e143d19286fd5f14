// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/sjis.h"

#include <gtest/gtest.h>

#include <string>

#include "text/kvt_error.h"
#include "document_strings.h"
#include "unit_support.h"

namespace kvt {
namespace {

// Shift-JIS spellings of the characters the cases use.
const std::string kHiraA = "\x82\xA0";       // あ
const std::string kHiraI = "\x82\xA2";       // い
const std::string kHiraU = "\x82\xA4";       // う
const std::string kKataA = "\x83\x41";       // ア
const std::string kKataVu = "\x83\x94";      // ヴ
const std::string kIdeoSpace = "\x81\x40";   // full-width space
const std::string kFullEquals = "\x81\x81";  // ＝, whose trail byte is 0x81
const std::string kKanji = "\x88\xA0";       // a kanji outside every table

// The two bytes of a Shift-JIS code.
std::string sj(unsigned code) {
  return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

using test::errorCodeOf;

#define EXPECT_ERROR5(expr) EXPECT_EQ(errorCodeOf([&] { (void)(expr); }), Fault::IllegalFunctionCall)

TEST(SjisBytes, Trim) {
  struct Case {
    std::string s, left, right;
  } cases[] = {
      {"", "", ""},
      {"  ", "", ""},
      {" " + kIdeoSpace + " a b " + kIdeoSpace + " ", "a b " + kIdeoSpace + " ",
       " " + kIdeoSpace + " a b"},
      {kIdeoSpace + kIdeoSpace, "", ""},
      // ＝ followed by "@" ends in the bytes 0x81 0x40 but holds no full-width space.
      {kFullEquals + "@", kFullEquals + "@", kFullEquals + "@"},
      {kFullEquals + "@ ", kFullEquals + "@ ", kFullEquals + "@"},
      // A lead byte at the very end is a character of its own, not white space.
      {" \x81", "\x81", " \x81"},
      // A space after a lead byte is that character's second byte.
      {"a\x82 ", "a\x82 ", "a\x82 "},
      // Lead-range bytes pair up from the start: 81 81 | 81 40 ends in a full-width
      // space, 81 81 | 40 does not.
      {"\x81\x81\x81\x40", "\x81\x81\x81\x40", "\x81\x81"},
      {"\x81\x81\x40", "\x81\x81\x40", "\x81\x81\x40"},
      {"\x81\x81\x40 ", "\x81\x81\x40 ", "\x81\x81\x40"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trimLeft(c.s), c.left) << c.s;
    EXPECT_EQ(trimRight(c.s), c.right) << c.s;
  }
}

TEST(SjisBytes, Indentation) {
  EXPECT_EQ(indentation(""), 0);
  EXPECT_EQ(indentation("a "), 0);
  EXPECT_EQ(indentation("   "), 3);
  EXPECT_EQ(indentation("  " + kIdeoSpace + "x "), 4);
  EXPECT_EQ(indentation(kFullEquals + "@"), 0);
}

TEST(SjisBytes, SpacesUpperCaseCompare) {
  EXPECT_EQ(spaces(0), "");
  EXPECT_EQ(spaces(3), "   ");
  EXPECT_ERROR5(spaces(-1));

  // ａ and ｚ become Ａ and Ｚ; the trail bytes 0x61 of ヂ (0x8361) and 0x81 of
  // メ (0x8381) look like a and ａ's trail but are never changed.
  EXPECT_EQ(upperCase("az09{" + sj(0x8281) + sj(0x829A) + sj(0x8361) + sj(0x8381) + "q"),
            "AZ09{" + sj(0x8260) + sj(0x8279) + sj(0x8361) + sj(0x8381) + "Q");
  EXPECT_EQ(upperCase("a\x82"), "A\x82");

  EXPECT_TRUE(compare("ab", "ab"));
  EXPECT_FALSE(compare("ab", "aB"));
  EXPECT_FALSE(compare("ab", "ab "));
}

TEST(SjisWidth, IrregularWidthTableEntries) {
  struct Case {
    unsigned char byte;
    unsigned full;
  } cases[] = {
      {0x20, 0x8140}, {0x22, 0x8168}, {0x27, 0x814C}, {0x30, 0x824F}, {0x39, 0x8258},
      {0x3C, 0x8171}, {0x3D, 0x8181}, {0x40, 0x8197}, {0x41, 0x8260}, {0x5A, 0x8279},
      {0x5C, 0x818F}, {0x60, 0x814D}, {0x61, 0x8281}, {0x7A, 0x829A}, {0x7E, 0x8160},
      {0xA1, 0x8142}, {0xA4, 0x8141}, {0xA6, 0x8392}, {0xA7, 0x8340}, {0xAC, 0x8383},
      {0xAF, 0x8362}, {0xB0, 0x815B}, {0xB1, 0x8341}, {0xB6, 0x834A}, {0xC1, 0x8360},
      {0xC2, 0x8363}, {0xC5, 0x8369}, {0xCA, 0x836E}, {0xCE, 0x837A}, {0xCF, 0x837D},
      {0xD0, 0x837E}, {0xD1, 0x8380}, {0xD4, 0x8384}, {0xD7, 0x8389}, {0xDB, 0x838D},
      {0xDC, 0x838F}, {0xDD, 0x8393}, {0xDE, 0x814A}, {0xDF, 0x814B},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toFullWidth(std::string(1, static_cast<char>(c.byte))), sj(c.full))
        << std::hex << int{c.byte};
  }
}

TEST(SjisWidth, EveryTableByteRoundTrips) {
  for (int b = 0; b < 256; ++b) {
    const std::string single(1, static_cast<char>(b));
    const bool inTable = (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF);
    const std::string full = toFullWidth(single);
    if (inTable) {
      EXPECT_EQ(full.size(), 2u) << b;
      EXPECT_EQ(toHalfWidth(full), single) << b;
    } else {
      EXPECT_EQ(full, single) << b;  // control bytes, 0x7F, 0x80, 0xA0, lone leads, 0xFD-0xFF
    }
  }
}

TEST(SjisWidth, ToFullWidth) {
  // Marks are converted on their own, never combined with the kana before them.
  EXPECT_EQ(toFullWidth("\xB6\xDE"), sj(0x834A) + sj(0x814A));
  EXPECT_EQ(toFullWidth("\xB1'"), kKataA + sj(0x814C));
  EXPECT_EQ(toFullWidth(kHiraA + "a" + kKanji), kHiraA + sj(0x8281) + kKanji);
  EXPECT_EQ(toFullWidth("\t\x7F"), "\t\x7F");
  EXPECT_EQ(toFullWidth(""), "");
}

}  // namespace
}  // namespace kvt

// SPDX-License-Identifier: GPL-3.0-or-later
#include "document_strings.h"

#include <gtest/gtest.h>

#include <string>

#include "text/kvt_error.h"
#include "text/sjis.h"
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

TEST(SjisBytes, LeftRightMid) {
  EXPECT_EQ(left("abc", 2), "ab");
  EXPECT_EQ(left("abc", 9), "abc");
  EXPECT_EQ(left("abc", 0), "");
  EXPECT_EQ(right("abc", 2), "bc");
  EXPECT_EQ(right("abc", 9), "abc");
  EXPECT_EQ(mid("abcdef", 3), "cdef");
  EXPECT_EQ(mid("abcdef", 3, 2), "cd");
  EXPECT_EQ(mid("abcdef", 5, 9), "ef");
  EXPECT_EQ(mid("abcdef", 7), "");
  EXPECT_EQ(mid("abcdef", 9, 1), "");
  EXPECT_EQ(mid("abcdef", 1, 0), "");
  EXPECT_ERROR5(left("abc", -1));
  EXPECT_ERROR5(right("abc", -1));
  EXPECT_ERROR5(mid("abc", 0));
  EXPECT_ERROR5(mid("abc", 0, 1));
  EXPECT_ERROR5(mid("abc", 1, -1));
}

TEST(SjisBytes, Find) {
  struct Case {
    long start;
    std::string s, pattern;
    long expected;
  } cases[] = {
      {1, "abcabc", "c", 3},
      {4, "abcabc", "c", 6},
      {7, "abcabc", "c", 0},
      {1, "abcabc", "x", 0},
      {1, "abc", "abcd", 0},
      {1, "", "a", 0},
      {1, "", "", 0},
      {2, "abc", "", 2},
      {3, "abc", "", 3},
      {4, "abc", "", 0},
      // Byte search: the byte "A" is found as the trail byte of ア.
      {1, kKataA, "A", 2},
      {1, "a" + kHiraA + kHiraI, kHiraI, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find(c.start, c.s, c.pattern), c.expected) << c.s << " / " << c.pattern;
  }
  EXPECT_EQ(find("abcabc", "bc"), 2);
  EXPECT_ERROR5(find(0, "abc", "a"));
}

TEST(SjisBytes, Overwrite) {
  struct Case {
    long start, n;
    std::string r, expected;
  } cases[] = {
      {2, 3, "XY", "aXYdef"},    // cut to r
      {2, 1, "XY", "aXcdef"},    // cut to n
      {5, 10, "XYZ", "abcdXY"},  // cut to the end of target
      {6, 1, "X", "abcdeX"},    {1, 0, "XY", "abcdef"}, {3, 2, "", "abcdef"},
  };
  for (const Case& c : cases) {
    SjisString target = "abcdef";
    overwrite(target, c.start, c.n, c.r);
    EXPECT_EQ(target, c.expected) << c.start << "," << c.n << "," << c.r;
  }
  SjisString target = "abc";
  EXPECT_ERROR5(overwrite(target, 0, 1, "X"));
  EXPECT_ERROR5(overwrite(target, 1, -1, "X"));
  EXPECT_ERROR5(overwrite(target, 4, 1, "X"));
  SjisString empty;
  EXPECT_ERROR5(overwrite(empty, 1, 1, "X"));
}

TEST(SjisBytes, NoLengthLimit) {
  const SjisString big(100000, 'x');
  EXPECT_EQ(byteLength(big + "y"), 100001);
  EXPECT_EQ(find(big + "y", "y"), 100001);
  EXPECT_EQ(charCount(big + kHiraA), 100001);
}

TEST(SjisChars, CountAndMid) {
  EXPECT_EQ(charCount(""), 0);
  EXPECT_EQ(charCount("a" + kHiraA + "b"), 3);
  EXPECT_EQ(charCount(kHiraA + "\x82"), 2);  // the lone lead byte at the end counts once

  struct Case {
    std::string s;
    long start, n;
    std::string expected;
  } cases[] = {
      {kHiraA + kHiraI + kHiraU, 2, 1, kHiraI},
      {kHiraA + kHiraI + kHiraU, 1, 2, kHiraA + kHiraI},
      {"a" + kHiraA, 2, 5, kHiraA},
      {"a" + kHiraA, 3, 1, ""},
      {"a" + kHiraA, 1, 0, ""},
      {"a\x82", 2, 1, "\x82"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(charMid(c.s, c.start, c.n), c.expected) << c.s << " " << c.start << "," << c.n;
  }
  EXPECT_ERROR5(charMid(kHiraA, 0, 1));
  EXPECT_ERROR5(charMid(kHiraA, 1, -1));
}

TEST(SjisChars, Find) {
  const std::string aAI = "a" + kHiraA + kHiraI;  // five bytes, three characters
  struct Case {
    long start;
    std::string s, pattern;
    long expected;
  } cases[] = {
      {1, aAI, kHiraI, 3},
      {1, aAI, kHiraA + kHiraI, 2},
      {3, aAI, kHiraA, 0},
      {9, aAI, "a", 0},
      {1, kKataA, "A", 0},  // never inside a double-byte character
      {1, kKataA + "A", "A", 2},
      {2, "abab", "a", 3},
      {1, "ab", "abc", 0},
      {1, "", "a", 0},
      {1, "", "", 0},
      // An empty pattern is compared with the byte length, not the character count.
      {3, "a" + kHiraA, "", 3},
      {4, "a" + kHiraA, "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(charFind(c.start, c.s, c.pattern), c.expected) << c.s << " / " << c.pattern;
  }
  EXPECT_EQ(charFind(aAI, kHiraI), 3);
  EXPECT_EQ(find(aAI, kHiraI), 4);
  EXPECT_ERROR5(charFind(0, aAI, "a"));
}

TEST(SjisChars, CharCode) {
  struct Case {
    std::string s;
    int code;
  } cases[] = {
      {"A", 65},           {"\x82", 0x82},  // a one-byte string gives its byte even for a lead byte
      {"\xFF", 255},       {kIdeoSpace, 256},
      {sj(0x817E), 318},   {sj(0x8180), 319},  // consecutive across the unused trail 0x7F
      {sj(0x829F), 538},                       // ぁ
      {kHiraA + "x", 539}, {sj(0x8340), 632},  // ァ
      {kKataA, 633},       {sj(0x9FFC), 6083},
      {sj(0xE040), 6084},  // the second lead range follows the first without a gap
      {sj(0xFCFC), 11535},
  };
  for (const Case& c : cases) EXPECT_EQ(charCode(c.s), c.code) << c.code;

  EXPECT_ERROR5(charCode(""));
  EXPECT_ERROR5(charCode("\x82\x7F"));
  EXPECT_ERROR5(charCode("\x82\x3F"));
  EXPECT_ERROR5(charCode("\x82\xFD"));
  EXPECT_ERROR5(charCodeAt("a\x82\x7F", 1));
  EXPECT_ERROR5(charCodeAt("a", 1));
  EXPECT_EQ(charCodeAt("a" + kKataA, 1), 633);
  EXPECT_EQ(charCodeAt("a" + kKataA, 2), 'A');
}

TEST(SjisChars, CharFromCode) {
  EXPECT_EQ(charFromCode(633), kKataA);
  EXPECT_EQ(charFromCode(539 + 94), kKataA);
  EXPECT_EQ(charFromCode(0), std::string(1, '\0'));
  EXPECT_EQ(charFromCode(0xE0), "\xE0");
  EXPECT_EQ(charFromCode(319), sj(0x8180));
  EXPECT_EQ(charFromCode(6084), sj(0xE040));
  for (int code = 0; code <= 11535; ++code) {
    ASSERT_EQ(charCode(charFromCode(code)), code);
  }
  EXPECT_ERROR5(charFromCode(-1));
  EXPECT_ERROR5(charFromCode(11536));
}

TEST(SjisChars, CharReplace) {
  struct Case {
    std::string target;
    long start, n;
    std::string r, expected;
  } cases[] = {
      {kHiraA + kHiraI + kHiraU, 2, 1, "x", kHiraA + "x" + kHiraU},  // one byte shorter
      {"abc", 2, 1, kHiraA, "a" + kHiraA + "c"},                     // one byte longer
      {"abcd", 2, 3, kHiraA, "a" + kHiraA + "cd"},                   // cut to r
      {"ab", 2, 5, "xyz", "ax"},                                     // cut to target
      {"a" + kHiraA + "b", 2, 2, "xyz", "axy"},
      {"abc", 1, 0, "xyz", "abc"},
  };
  for (const Case& c : cases) {
    SjisString target = c.target;
    charReplace(target, c.start, c.n, c.r);
    EXPECT_EQ(target, c.expected) << c.target << " " << c.start << "," << c.n << " " << c.r;
  }
  SjisString target = "a" + kHiraA;
  EXPECT_ERROR5(charReplace(target, 0, 1, "x"));
  EXPECT_ERROR5(charReplace(target, 1, -1, "x"));
  EXPECT_ERROR5(charReplace(target, 3, 1, "x"));
  SjisString empty;
  EXPECT_ERROR5(charReplace(empty, 1, 1, "x"));
}

TEST(SjisWidth, ToHalfWidth) {
  struct Case {
    std::string in, expected;
  } cases[] = {
      {kKataA + sj(0x814C), "\xB1'"},
      {sj(0x8166), sj(0x8166)},  // ’ is not on the width table
      {kKataVu, "\xB3"},
      {kKanji, kKanji},
      {sj(0x8281) + "a" + kIdeoSpace, "aa "},
      {sj(0x815B), "\xB0"},  // ー
      {sj(0x814A), "\xDE"},  // ゛
      // Kana reduction: voicing dropped, first and last of each run.
      {sj(0x829F), "\xA7"},      // ぁ
      {sj(0x82A8), "\xB5"},      // お
      {sj(0x82A9), "\xB6"},      // か
      {sj(0x82AA), "\xB6"},      // が
      {sj(0x82C0), "\xC1"},      // ぢ
      {sj(0x82C1), "\xAF"},      // っ
      {sj(0x82C2), "\xC2"},      // つ
      {sj(0x82C7), "\xC4"},      // ど
      {sj(0x82C8), "\xC5"},      // な
      {sj(0x82CC), "\xC9"},      // の
      {sj(0x82CF), "\xCA"},      // ぱ
      {sj(0x82DB), "\xCE"},      // ぽ
      {sj(0x82DC), "\xCF"},      // ま
      {sj(0x82E0), "\xD3"},      // も
      {sj(0x82E1), "\xAC"},      // ゃ
      {sj(0x82E6), "\xD6"},      // よ
      {sj(0x82E7), "\xD7"},      // ら
      {sj(0x82EB), "\xDB"},      // ろ
      {sj(0x82EC), "\xDC"},      // ゎ
      {sj(0x82ED), "\xDC"},      // わ
      {sj(0x82EE), "\xB2"},      // ゐ
      {sj(0x82EF), "\xB4"},      // ゑ
      {sj(0x82F0), "\xA6"},      // を
      {sj(0x82F1), "\xDD"},      // ん
      {sj(0x82F2), sj(0x82F2)},  // unassigned code after ん
      {sj(0x834B), "\xB6"},      // ガ
      {sj(0x8361), "\xC1"},      // ヂ
      {sj(0x8364), "\xC2"},      // ヅ
      {sj(0x8368), "\xC4"},      // ド
      {sj(0x8370), "\xCA"},      // パ
      {sj(0x837C), "\xCE"},      // ポ
      {sj(0x838E), "\xDC"},      // ヮ
      {sj(0x8390), "\xB2"},      // ヰ
      {sj(0x8391), "\xB4"},      // ヱ
      {sj(0x8395), "\xB6"},      // ヵ
      {sj(0x8396), "\xB9"},      // ヶ
      {sj(0x8397), sj(0x8397)},  // past the kana
      // Damaged text is copied, not rejected.
      {"\x82\x7F", "\x82\x7F"},
      {"a\x82", "a\x82"},
  };
  for (const Case& c : cases) EXPECT_EQ(toHalfWidth(c.in), c.expected) << c.in;
}

}  // namespace
}  // namespace kvt

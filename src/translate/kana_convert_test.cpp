// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/kana_convert.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "document_strings.h"
#include "text/kvt_error.h"

namespace kvt {
namespace {

// Spells Shift-JIS text from codes: values up to 0xFF are single bytes, larger
// values the two bytes of a double-byte character.
std::string sj(std::initializer_list<unsigned> codes) {
  std::string s;
  for (unsigned code : codes) {
    if (code > 0xFF) s += static_cast<char>(code >> 8);
    s += static_cast<char>(code & 0xFF);
  }
  return s;
}

struct Case {
  std::string in, expected;
};

TEST(ToHalfKatakana, Conversions) {
  const Case cases[] = {
      {"", ""},
      {sj({0x82AA, 0x82C1, 0x82B1, 0x82A4}), "\xB6\xDE\xAF\xBA\xB3"},  // がっこう
      {sj({0x8373, 0x8385, 0x815B}), "\xCB\xDF\xAD\xB0"},              // ピュー
      {"\xB6\xDE", "\xB6\xDE"},                                        // half-width passes
      {sj({0x834B}), "\xB6\xDE"},                                      // ガ
      {sj({0x82CF}), "\xCA\xDF"},                                      // ぱ
      {sj({0x8394}), "\xB3\xDE"},                                      // ヴ
      {sj({0x8395}), "\xB6"},                                          // ヵ
      {sj({0x8396}), "\xB6\xDE"},                                      // ヶ
      {sj({0x82EE, 0x8390}), "\xB2\xB2"},                              // ゐヰ
      {sj({0x82EF, 0x8391}), "\xB4\xB4"},                              // ゑヱ
      {sj({0x82EC, 0x838E}), "\xDC\xDC"},                              // ゎヮ
      {sj({0x82F1, 0x8393}), "\xDD\xDD"},                              // んン
      // Letters, digits and punctuation through the width table; marks split.
      {sj({0x8260, 0x8250, 0x8149, 0x8140}), "A1! "},          // Ａ１！ and the full-width space
      {sj({0x815B, 0x814A, 0x814B}), "\xB0\xDE\xDF"},          // ー゛゜
      {sj({0x88A0, 'a', 0x8166}), sj({0x88A0, 'a', 0x8166})},  // kanji, ASCII and ’ stay
  };
  for (const Case& c : cases) EXPECT_EQ(toHalfKatakana(c.in), c.expected) << c.in;
}

TEST(ToFullHiragana, KanaAndMarks) {
  const Case cases[] = {
      {"", ""},
      {"\xB6\xDE\xAF\xBA\xB3", sj({0x82AA, 0x82C1, 0x82B1, 0x82A4})},  // ｶﾞｯｺｳ → がっこう
      {"\xCB\xDF\xAD\xB0", sj({0x82D2, 0x82E3, 0x815B})},              // ﾋﾟｭｰ → ぴゅー
      {sj({0x8341, 0x8343}), sj({0x82A0, 0x82A2})},                    // アイ → あい
      {"\xCA\xDF\xCA\xDE", sj({0x82CF, 0x82CE})},                      // ﾊﾟﾊﾞ → ぱば
      {sj({0x82A9, 0x814A}), sj({0x82AA})},                            // か゛ → が
      // No voiced or semi-voiced form: the mark stays a character of its own.
      {"\xB1\xDE", sj({0x82A0, 0x814A})},      // ｱﾞ → あ゛
      {"\xCF\xDF", sj({0x82DC, 0x814B})},      // ﾏﾟ → ま゜
      {"\xB6\xDE\xDE", sj({0x82AA, 0x814A})},  // a second mark after が
      {"\xB3\xDE", sj({0x8394})},              // ｳﾞ → ヴ, the one character of the sound
      {sj({0x82A4, 0x814A}), sj({0x8394})},    // う゛ → ヴ
      {"\xB3\xDE\xA7", sj({0x8394, 0x829F})},  // ｳﾞｧ → ヴぁ
      {"\xDE", sj({0x814A})},                  // at the start
      {"A\xDE", sj({0x8260, 0x814A})},         // after a letter
      {"\xB6 \xDE", sj({0x82A9, 0x8140, 0x814A})},
      {sj({0x88A0, 0x814B}), sj({0x88A0, 0x814B})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(toFullHiragana(c.in, HalfWidthMode::None), c.expected) << c.in;
}

// Characters with no hiragana, and ん with ゛, keep their form.
// A long text is converted block by block: a mark folds into the kana before
// it and a double-byte character stays whole wherever a block ends. After the
// leading "a", every mark and every second byte of a character lies at an even
// offset, where the blocks end.
TEST(ToFullHiragana, LongTextAcrossBlocks) {
  struct Row {
    std::string unit, converted;
  };
  const Row rows[] = {
      {sj({0xB6, 0xDE}), sj({0x82AA})},  // ｶﾞ: が
      {sj({0x889F}), sj({0x889F})},      // 亜
      {sj({0x8376}), sj({0x82D5})},      // プ: ぷ
  };
  for (const Row& row : rows) {
    std::string text = "a", expected = sj({0x8281});  // ａ
    for (int i = 0; i < 100000; ++i) {
      text += row.unit;
      expected += row.converted;
    }
    EXPECT_TRUE(toFullHiragana(text, HalfWidthMode::None) == expected)
        << ::testing::PrintToString(row.unit);
  }
}

TEST(ToFullHiragana, CharactersWithoutHiragana) {
  const Case cases[] = {
      {sj({0x8394}), sj({0x8394})},                  // ヴ
      {sj({0x8395, 0x8396}), sj({0x8395, 0x8396})},  // ヵヶ
      {sj({0x8394, 0x814A}), sj({0x8394, 0x814A})},  // ヴ゛
      {"\xDD\xDE", sj({0x82F1, 0x814A})},            // ﾝﾞ → ん゛
      {sj({0x82F1, 0x814A}), sj({0x82F1, 0x814A})},  // ん゛
      {sj({0x8393, 0x814B}), sj({0x82F1, 0x814B})},  // ン゜ → ん゜
  };
  for (const Case& c : cases)
    EXPECT_EQ(toFullHiragana(c.in, HalfWidthMode::None), c.expected) << c.in;
}

TEST(ToFullHiragana, WidthModes) {
  struct ModeCase {
    std::string in;
    std::string none, digitsOnly, alphanumerics;
  } cases[] = {
      {"20", sj({0x8251, 0x824F}), "20", "20"},
      {sj({0x8251, 0x824F}), sj({0x8251, 0x824F}), "20", "20"},
      {"Ab", sj({0x8260, 0x8282}), sj({0x8260, 0x8282}), "Ab"},
      // The apostrophe, < > and ~ get their own full-width forms: ’ ＜ ＞ ￣.
      {"'<>~", sj({0x8166, 0x8183, 0x8184, 0x8150}), sj({0x8166, 0x8183, 0x8184, 0x8150}), "'<>~"},
      // A ～ already full-width in the text is treated the same.
      {sj({0x8160}), sj({0x8150}), sj({0x8150}), "~"},
      {sj({0x8149, 0x8197}), sj({0x8149, 0x8197}), sj({0x8149, 0x8197}), "!@"},
      // The full-width space, kana and marks are never made half-width.
      {" \xB6\xDE", sj({0x8140, 0x82AA}), sj({0x8140, 0x82AA}), sj({0x8140, 0x82AA})},
      {"1\xDE", sj({0x8250, 0x814A}), sj({'1', 0x814A}), sj({'1', 0x814A})},
      {"\t", "\t", "\t", "\t"},
  };
  for (const ModeCase& c : cases) {
    EXPECT_EQ(toFullHiragana(c.in, HalfWidthMode::None), c.none) << c.in;
    EXPECT_EQ(toFullHiragana(c.in, HalfWidthMode::DigitsOnly), c.digitsOnly) << c.in;
    EXPECT_EQ(toFullHiragana(c.in, HalfWidthMode::AlphanumericsAndSymbols), c.alphanumerics)
        << c.in;
  }
}

TEST(ToFullKatakana, Conversions) {
  const Case cases[] = {
      {"", ""},
      {"\xCB\xDF\xAD\xB0", sj({0x8373, 0x8385, 0x815B})},  // ﾋﾟｭｰ → ピュー
      {"\xB3\xDE\xA8", sj({0x8394, 0x8342})},              // ｳﾞｨ → ヴィ
      {sj({0x82D3, 0x814B}), sj({0x8376})},                // ふ゜ → プ
      {sj({0x82D3}) + "\xDF", sj({0x8376})},               // ふﾟ → プ
      {sj({0x82AA, 0x82C1, 0x82B1, 0x82A4}), sj({0x834B, 0x8362, 0x8352, 0x8345})},
      {"\xB1\xDE", sj({0x8341, 0x814A})},            // ｱﾞ → ア゛
      {"\xDC\xDE", sj({0x838F, 0x814A})},            // ﾜﾞ → ワ゛
      {sj({0x8396, 0x814A}), sj({0x8396, 0x814A})},  // ヶ゛
      {sj({0x8394, 0x814B}), sj({0x8394, 0x814B})},  // ヴ゜
      {"\xDE\xB6", sj({0x814A, 0x834A})},            // ゛ at the start
      // ン with ゛ stays two characters instead of becoming ヴ.
      {"\xDD\xDE", sj({0x8393, 0x814A})},
      {sj({0x82F1, 0x814A}), sj({0x8393, 0x814A})},
      // No width option and no substitutes for ´ 〈 〉 ～.
      {"'<>~20", sj({0x814C, 0x8171, 0x8172, 0x8160, 0x8251, 0x824F})},
  };
  for (const Case& c : cases) EXPECT_EQ(toFullKatakana(c.in), c.expected) << c.in;
}

// Every kana that has an exact half-width spelling comes back from it, which
// checks each voiced and semi-voiced recombination against the half-width forms.
TEST(KanaConvert, RoundTripThroughHalfWidth) {
  auto isSubstitute = [](int index) { return index == 77 || index == 79 || index == 80; };
  for (int index = 0; index <= 82; ++index) {
    if (isSubstitute(index)) continue;  // ゎ ゐ ゑ have no half-width form of their own
    const std::string hiragana = charFromCode(538 + index);
    const std::string katakana = charFromCode(632 + index);
    const std::string half = toHalfKatakana(hiragana);
    EXPECT_EQ(toHalfKatakana(katakana), half) << index;
    EXPECT_EQ(toFullHiragana(half, HalfWidthMode::None), hiragana) << index;
    EXPECT_EQ(toFullKatakana(half), katakana) << index;
  }
  EXPECT_EQ(toFullKatakana(toHalfKatakana(charFromCode(715))), charFromCode(715));  // ヴ
}

TEST(KanaConvert, InvalidTrailByteIsError5) {
  const std::string damaged[] = {"\x82\x7F", sj({0x82A0}) + "\x82\x3F", "a\x83\xFD"};
  for (const std::string& s : damaged) {
    for (int which = 0; which < 3; ++which) {
      try {
        if (which == 0) toHalfKatakana(s);
        if (which == 1) toFullHiragana(s, HalfWidthMode::AlphanumericsAndSymbols);
        if (which == 2) toFullKatakana(s);
        ADD_FAILURE() << "no error for conversion " << which << " of " << s;
      } catch (const KvtError& e) {
        EXPECT_EQ(e.fault(), Fault::IllegalFunctionCall);
      }
    }
  }
}

}  // namespace
}  // namespace kvt

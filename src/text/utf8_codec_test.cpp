// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/utf8_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace kvt {
namespace {

// Checks both directions of the codec against fixed byte strings. The encoder tests cover plain
// conversion, the two options of its form and text handed over in pieces; the decoder test covers
// the Shift-JIS written, the problem reported and its byte offset.
TEST(Utf8EncoderTest, WritesTheCp932Characters) {
  struct Case {
    std::string sjis;
    std::string utf8;
  };
  // The literal with 0xFC is split before b because a hex escape would take the b as another
  // digit. In the last case 0x20 is no trail byte, so only 0x82 is marked and the space is kept.
  const Case kCases[] = {
      {"", ""},
      {"abc \\~", "abc \\~"},
      {"\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD", "こんにちは"},
      {"\xBA\xDD\xC6\xC1\xCA", "ｺﾝﾆﾁﾊ"},
      {"\x81\x60\x81\x50", "～￣"},  // the CP932 table: ～ is U+FF5E
      {"\x83\x94", "ヴ"},
      {"\x87\x40", "①"},
      // What cannot be decoded shows as U+FFFD, a byte at a time.
      {"a\xFC\xFC"
       "b",
       "a\uFFFD\uFFFDb"},
      {"\x82", "\uFFFD"},
      {"\x82\x20x", "\uFFFD x"},
  };
  // One encoder serves all cases, so later ones also meet table entries filled by earlier ones.
  Utf8Encoder encoder;
  for (const Case& c : kCases) {
    // The leading > shows that append keeps what the string already holds.
    std::string utf8 = ">";
    encoder.append(c.sjis, utf8);
    EXPECT_EQ(utf8, ">" + c.utf8) << ::testing::PrintToString(c.sjis);
  }
}

TEST(Utf8EncoderTest, HiraganaVuAndLineEnds) {
  Utf8Encoder encoder({.hiraganaVu = true, .dropCarriageReturns = true});
  std::string utf8;
  encoder.append("\x83\x94\x82\xA0\r\n\r\n", utf8);
  EXPECT_EQ(utf8, "ゔあ\n\n");
}

TEST(Utf8EncoderTest, PiecesLeaveACutCharacterForTheNext) {
  Utf8Encoder encoder;
  const std::string sjis = "a\x82\xA0\x82\xA2";  // aあい
  std::string utf8;
  // The piece is a and 0x82: only a is taken, so the next piece starts again at offset 1.
  EXPECT_EQ(encoder.appendSome(std::string_view(sjis).substr(0, 2), utf8, true), 1u);
  EXPECT_EQ(encoder.appendSome(std::string_view(sjis).substr(1, 4), utf8, true), 4u);
  EXPECT_EQ(utf8, "aあい");
  EXPECT_EQ(encoder.appendSome("\x82", utf8, false), 1u);  // the end: marked
  EXPECT_EQ(utf8, "aあい\uFFFD");
}

TEST(Utf8DecoderTest, ReadsIntoShiftJis) {
  using Problem = Utf8Decoder::Problem;
  struct Case {
    std::string utf8;
    std::string sjis;            // what comes before a problem
    Problem problem;
    std::size_t at;
  };
  const Case kCases[] = {
      {"", "", Problem::None, 0},
      {"abc", "abc", Problem::None, 3},
      {"こんにちは", "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD", Problem::None, 15},
      {"ｶﾅ", "\xB6\xC5", Problem::None, 6},
      // Both wave dashes are ～; ゔ and ヴ are ヴ.
      {"～〜", "\x81\x60\x81\x60", Problem::None, 6},
      {"ゔヴ", "\x83\x94\x83\x94", Problem::None, 6},
      {"a\xFF", "a", Problem::NotUtf8, 1},
      {"a\xE3\x81", "a", Problem::NotUtf8, 1},      // cut short
      {"\xC0\xAF", "", Problem::NotUtf8, 0},        // overlong
      {"\xED\xA0\x80", "", Problem::NotUtf8, 0},    // a surrogate
      {"あ\xF0\x9F\x98\x80", "\x82\xA0", Problem::NotInShiftJis, 3},
      {"xé", "x", Problem::NotInShiftJis, 1},
  };
  Utf8Decoder decoder;
  for (const Case& c : kCases) {
    std::string sjis;
    // No case expects 99, so decode must set the offset on success too, to the length of the
    // input.
    std::size_t at = 99;
    EXPECT_EQ(decoder.decode(c.utf8, sjis, at), c.problem) << c.utf8;
    EXPECT_EQ(sjis, c.sjis) << c.utf8;
    EXPECT_EQ(at, c.at) << c.utf8;
  }
  // The stray byte and the whole four-byte character each give one 0x8148.
  EXPECT_EQ(decoder.decodeShowing("a\xFF\xF0\x9F\x98\x80z"), "a\x81\x48\x81\x48z");
}

}  // namespace
}  // namespace kvt

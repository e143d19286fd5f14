// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/line_shaping.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/kvt_error.h"
#include "unit_support.h"

namespace kvt {
namespace {

using Runs = std::vector<std::int64_t>;

// One character as Shift-JIS bytes: codes up to 0xFF are single bytes.
std::string sjis(unsigned code) {
  // The explicit length 1 also makes code 0 a string of one zero byte.
  if (code <= 0xFF) return std::string(1, static_cast<char>(code));
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// Returns the runs with the line ends included, so every expected list for at least one line ends
// in an unmarked run of 2 bytes or more.
Runs shapeAll(std::vector<std::string> lines) {
  AttributeRunList runList;
  for (std::string& line : lines) shapeOutputLine(line, runList);
  return runList.runs();
}

const std::string kA = sjis(0x82A0), kI = sjis(0x82A2), kU = sjis(0x82A4);  // あいう
const std::string kKaNa = sjis(0x834A) + sjis(0x8369);                      // カナ
const std::string kFullWidthSpace = sjis(0x8140);
const std::string kSpaceMarker = sjis(0xFCFC);

TEST(CharacterClassTest, BoundariesOfEveryRow) {
  struct Case {
    unsigned code;  // Shift-JIS; up to 0xFF a single byte
    bool marked;
    const char* what;
  };
  // Most entries stand in pairs on both sides of an edge, such as 0x8258 (marked) and 0x8259
  // (unmarked), so that a range shifted by one code fails.
  static const Case kCases[] = {
      {0x00, false, "control byte"},
      {0x41, false, "ASCII A"},
      {0x7F, false, "DEL"},
      {0xA0, false, "single 0xA0"},
      {0xB1, false, "half-width ｱ"},
      {0xDF, false, "half-width ﾟ"},
      {0xFF, false, "single 0xFF"},
      {0x8140, false, "full-width space, serial 256"},
      {0x8141, true, "、"},
      {0x8142, true, "。"},
      {0x814C, false, "´"},
      {0x814D, true, "｀"},
      {0x8150, true, "￣"},
      {0x8160, false, "～"},
      {0x8166, true, "’"},
      {0x8167, false, "‘"},
      {0x8171, false, "〈"},
      {0x8172, false, "〉"},
      {0x8183, true, "＜"},
      {0x8197, true, "＠"},
      {0x8198, false, "§"},
      {0x824E, false, "below ０"},
      {0x824F, true, "０"},
      {0x8258, true, "９"},
      {0x8259, false, "above ９"},
      {0x825F, false, "below Ａ"},
      {0x8260, true, "Ａ"},
      {0x8279, true, "Ｚ"},
      {0x827A, false, "above Ｚ"},
      {0x8280, false, "below ａ"},
      {0x8281, true, "ａ"},
      {0x829A, true, "ｚ"},
      {0x829B, false, "above ｚ"},
      {0x829E, false, "serial 537"},
      {0x829F, true, "ぁ, serial 538"},
      {0x82EB, true, "ろ, serial 614"},
      {0x82EC, false, "ゎ, serial 615"},
      {0x82ED, true, "わ"},
      {0x82EE, false, "ゐ"},
      {0x82EF, false, "ゑ"},
      {0x82F0, true, "を"},
      {0x82F1, true, "ん, serial 620"},
      {0x82F2, false, "serial 621"},
      {0x8340, false, "ァ"},
      {0x8341, false, "ア"},
      {0x889F, false, "kanji 亜"},
      {0xFCFB, false, "serial 11534"},
      {0xFCFC, true, "space marker, serial 11535"},
  };
  for (const Case& c : kCases) {
    const std::int64_t bytes = c.code <= 0xFF ? 1 : 2;
    // A marked character stays apart from the CR LF, giving 2, -2. An unmarked one merges with it:
    // a single byte gives -3, a double-byte character -4.
    const Runs expected = c.marked ? Runs{bytes, -2} : Runs{-(bytes + 2)};
    EXPECT_EQ(shapeAll({sjis(c.code)}), expected) << c.what;
  }
}

TEST(CharacterClassTest, LoneLeadByteAtLineEndIsOneUnmarkedByte) {
  // With no byte after it, a lead byte counts as a single byte and not as an error: 1 + 2 for the
  // CR LF is 3 unmarked bytes.
  EXPECT_EQ(shapeAll({"\x82"}), (Runs{-3}));
  EXPECT_EQ(shapeAll({kA + "\xFC"}), (Runs{2, -3}));
}

// The marked symbols are exactly the 102 characters of the documented string:
// converted here from its Unicode spelling, so a wrong code in the table shows.
TEST(CharacterClassTest, FullWidthSymbolsAreTheOnlyMarkedSymbols) {
  int markedSymbols = 0;
  // Serial codes 256 to 537 are the range where characterClass() looks at its symbol table; each
  // comparison adds 0 or 1.
  for (int code = 256; code <= 537; ++code) markedSymbols += characterClass(code) == kMarkedClass;
  EXPECT_EQ(markedSymbols, 102);

  const std::string symbols = test::sjis(
      "！”＃＄％＆’（）＊＋，－．／０１２３４５６７８９：；＜＝＞？＠ＡＢＣＤＥＦＧＨＩＪＫＬＭ"
      "ＮＯＰＱＲＳＴＵＶＷＸＹＺ［￥］＾＿｀ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙ"
      "ｚ｛｜｝￣。「」、・ー゛゜");
  ASSERT_EQ(symbols.size(), 204u);
  // One unbroken run of 204 bytes means that all 102 characters are marked. With the count above,
  // this leaves no room for another marked symbol.
  EXPECT_EQ(shapeAll({symbols}), (Runs{204, -2}));
}

TEST(ShapeOutputLineTest, RunsOfDocuments) {
  struct Case {
    std::vector<std::string> lines;
    Runs runs;
    const char* what;
  };
  // The CR LF is unmarked and joins unmarked neighbours on both sides. After あいう, the line end, カナ
  // and its own line end add up to 2 + 4 + 2 = 8 unmarked bytes, whereas two hiragana lines stay
  // two marked runs.
  const Case kCases[] = {
      {{""}, {-2}, "empty line starts an unmarked run"},
      {{kA, ""}, {2, -4}, "empty line extends an unmarked run"},
      {{"", kA}, {-2, 2, -2}, "empty first line"},
      {{"x", kA}, {-3, 2, -2}, "single byte first"},
      {{kA + kI + kU}, {6, -2}, "あいう"},
      {{kA + kI + kU, kKaNa}, {6, -8}, "あいう, カナ: the line ends join the katakana"},
      {{kA + kSpaceMarker + kFullWidthSpace + kI}, {4, -2, 2, -2}, "space marker is marked"},
      {{kA, kI}, {2, -2, 2, -2}, "marked runs never span a line end"},
  };
  for (const Case& c : kCases) EXPECT_EQ(shapeAll(c.lines), c.runs) << c.what;
}

TEST(ShapeOutputLineTest, TabsBecomeSpacesInPlace) {
  struct Case {
    std::string line, shaped;
    Runs runs;
  };
  // A tab becomes one unmarked space, so it splits marked text: あ, tab, い gives 2, -1, 2, then -2
  // for the line end.
  const Case kCases[] = {
      {"a\tb", "a b", {-5}},
      {"\t\t", "  ", {-4}},
      {kA + "\t" + kI, kA + " " + kI, {2, -1, 2, -2}},
      {sjis(0x8341) + "\t", sjis(0x8341) + " ", {-5}},  // 0x41 trail, then the tab
  };
  for (const Case& c : kCases) {
    AttributeRunList runList;
    std::string line = c.line;
    shapeOutputLine(line, runList);
    EXPECT_EQ(line, c.shaped);
    EXPECT_EQ(runList.runs(), c.runs);
    // The CR LF is appended last, so the open run is unmarked whatever the line held.
    EXPECT_EQ(runList.lastClass(), kUnmarkedClass);
  }
}

TEST(ShapeOutputLineTest, InvalidTrailByteIsAnIllegalFunctionCall) {
  // 0x3F, 0x7F and 0xFD lie just outside the Shift-JIS trail ranges 0x40-0x7E and 0x80-0xFC. In
  // the last line the tab follows a lead byte, so it is taken as a bad trail byte and not replaced
  // by a space; the valid character before it does not prevent the error.
  const std::string kLines[] = {"\x82\x7F", "\x82\x3F", "\x81\xFD", kA + "\x82\x09"};
  for (const std::string& bad : kLines) {
    AttributeRunList runList;
    std::string line = bad;
    try {
      shapeOutputLine(line, runList);
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // the remaining lines are still tried.
      ADD_FAILURE() << "no error for a bad trail byte";
    } catch (const KvtError& e) {
      EXPECT_EQ(e.fault(), Fault::IllegalFunctionCall);
    }
  }
}

}  // namespace
}  // namespace kvt

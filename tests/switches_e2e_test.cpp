// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end tests of kvt's conversion switches: each row is a small Braille or
// kana file, the command line, and the bytes of the file that the run writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace kvt {
namespace {

using test::RunResult;
using test::TempDir;
using Args = std::vector<std::string>;

// Shift-JIS characters of the expected texts.
const std::string kKo = "\x82\xB1";           // こ
const std::string kN = "\x82\xF1";            // ん
const std::string kNi = "\x82\xC9";           // に
const std::string kChi = "\x82\xBF";          // ち
const std::string kHa = "\x82\xCD";           // は
const std::string kWa = "\x82\xED";           // わ
const std::string kU = "\x82\xA4";            // う
const std::string kChoon = "\x81\x5B";        // ー
const std::string kSpace = "\x81\x40";        // the full-width space
const std::string kSpaceMarker = "\xFC\xFC";  // a full-width space in batch-input text
const std::string kEnd = "\r\n\x1A";          // the last line end and the end-of-file byte
const std::string kKonnichiwa = kKo + kN + kNi + kChi + kHa;

const std::string kIchitaroDone = "一太郎一括入力ファイルを作成しました\n";
const std::string kHiraganaDone = "ひらがなテキストファイルを作成しました\n";
const std::string kKatakanaDone = "半角カタカナファイルを作成しました\n";

struct SwitchCase {
  const char* what;
  std::string input;  // the bytes of the input file, the first name in `args`
  Args args;
  std::string output;  // the file written; a .JXW comes with its .ATR and .CTL
  std::string expected;
  std::string done;  // the completion message
};

// Inputs shared by several rows.
// ｺｺﾜ, then ; @ A: a Greek small alpha, except in half-width output.
const std::string kKokowaAlpha = "[['\r\n;@A\r\n";
// ｺｰｺｺﾜ: a long vowel after ｺ and a final ﾜ before the space that is appended.
const std::string kKoKokowa = "[3[['\r\n";
const std::string kKoKokowaSpace = "[3[[' \r\n";  // the same with a trailing space
// Runs of one, two and three spaces.
const std::string kSpaced = "[0 LRU  [0   LRU\r\n";
// 12, ab and (ｺﾝ): a number, a foreign word and parentheses.
const std::string kNumberWordParens = "#AB ;AB 7[07\r\n";
// ﾜﾀｼﾜ ｶﾞｯｺｰｴ ｲｸ [0l in half-width kana.
const std::string kKanaText = "\xDC\xC0\xBC\xDC \xB6\xDE\xAF\xBA\xB0\xB4 \xB2\xB8 [0l\r\n";

// Two lines of one paragraph: ｺｺﾜ (its ﾜ is final in its line), then ｺﾝﾆﾁﾊ.
const std::string kParagraph = "[['\r\n[0LRU\r\n";

const std::string kSpacedHalved = kKonnichiwa + kSpace + kKo + kN + kSpace + kNi + kChi + kHa;
const std::string kParens = "\x81\x69" + kKo + kN + "\x81\x6A";  // （こん）

// clang-format off
const SwitchCase kSwitchCases[] = {
    {"N: a .txt file is NABCC, lower case folded", "[0lru\r\n",
     {"-N", "in.txt", "out.txt"}, "out.txt", kKonnichiwa + kEnd, kHiraganaDone},
    // わたしは　がっこうへ　いく　［０ｌ: particles and long vowel corrected,
    // the cells and the small l left as they are.
    {"Z: kana text, spelling rules only", kKanaText,
     {"-Z", "in.txt", "out.txt"}, "out.txt",
     kWa + "\x82\xBD\x82\xB5" + kHa + kSpace + "\x82\xAA\x82\xC1" + kKo + kU + "\x82\xD6" +
         kSpace + "\x82\xA2\x82\xAD" + kSpace + "\x81\x6D\x82\x4F\x82\x8C" + kEnd,
     kHiraganaDone},
    {"T: hiragana whatever the extension", kKokowaAlpha,
     {"-T", "in.brf", "out.kan"}, "out.kan", kKo + kKo + kHa + "\r\n\x83\xBF" + kEnd, kHiraganaDone},
    // No space is appended, so the final ﾜ stays; no Greek letters.
    {"K: half-width katakana whatever the extension", kKokowaAlpha,
     {"-K", "in.brf", "out.txt"}, "out.txt", "\xBA\xBA\xDC\r\nA" + kEnd, kKatakanaDone},
    {"J: another extension becomes .JXW", "[0LRU\r\n",
     {"-J", "in.brf", "out.doc"}, "out.JXW", kKonnichiwa + kEnd, kIchitaroDone},
    {"J: never over a .TXT name", "[0LRU\r\n",
     {"-J", "in.brf", "out.txt"}, "out.txt", kKonnichiwa + kEnd, kHiraganaDone},
    {"without D", kKoKokowa,
     {"-T", "in.brf", "out.txt"}, "out.txt", kKo + kU + kKo + kKo + kHa + kEnd, kHiraganaDone},
    {"D: no spelling rules, no space added", kKoKokowa,
     {"-D", "-T", "in.brf", "out.txt"}, "out.txt", kKo + kChoon + kKo + kKo + kWa + kEnd,
     kHiraganaDone},
    {"D: the input's trailing space kept", kKoKokowaSpace,
     {"-D", "-T", "in.brf", "out.txt"}, "out.txt",
     kKo + kChoon + kKo + kKo + kWa + kSpace + kEnd, kHiraganaDone},
    {"D: the input's trailing space is a marker in batch-input text", kKoKokowaSpace,
     {"-D", "in.brf"}, "in.JXW", kKo + kChoon + kKo + kKo + kWa + kSpaceMarker + kEnd, kIchitaroDone},
    {"C: runs of spaces halved in hiragana", kSpaced,
     {"-C", "-T", "in.brf", "out.txt"}, "out.txt", kSpacedHalved + kEnd, kHiraganaDone},
    {"C: the markers removed in batch-input text", kSpaced,
     {"-C", "in.brf"}, "in.JXW", kSpacedHalved + kEnd, kIchitaroDone},
    {"C: half-width spaces halved", kSpaced,
     {"-C", "-K", "in.brf"}, "in.KAN", "\xBA\xDD\xC6\xC1\xCA \xBA\xDD \xC6\xC1\xCA" + kEnd,
     kKatakanaDone},
    {"L: a paragraph's lines joined by a word space", kParagraph,
     {"-L", "-T", "in.brf", "out.txt"}, "out.txt", kKo + kKo + kHa + kSpace + kKonnichiwa + kEnd,
     kHiraganaDone},
    {"L: the word space is marked in batch-input text", kParagraph,
     {"-L", "in.brf"}, "in.JXW", kKo + kKo + kHa + kSpaceMarker + kKonnichiwa + kEnd, kIchitaroDone},
    {"L: a half-width word space", kParagraph,
     {"-L", "-K", "in.brf"}, "in.KAN", "\xBA\xBA\xDC \xBA\xDD\xC6\xC1\xCA" + kEnd, kKatakanaDone},
    {"L and C: the word space cut", kParagraph,
     {"-L", "-C", "-T", "in.brf", "out.txt"}, "out.txt", kKo + kKo + kHa + kKonnichiwa + kEnd,
     kHiraganaDone},
    {"L: kana text", "\xBA\xBA\xDC\r\n\xBA\xDD\r\n",
     {"-L", "-Z", "-T", "in.txt", "out.txt"}, "out.txt", kKo + kKo + kWa + kSpace + kKo + kN + kEnd,
     kHiraganaDone},
    {"without A or H: all full-width", kNumberWordParens,
     {"-T", "in.brf", "out.txt"}, "out.txt",
     "\x82\x50\x82\x51" + kSpace + "\x82\x81\x82\x82" + kSpace + kParens + kEnd, kHiraganaDone},
    {"H: half-width digits only", kNumberWordParens,
     {"-H", "-T", "in.brf", "out.txt"}, "out.txt",
     "12" + kSpace + "\x82\x81\x82\x82" + kSpace + kParens + kEnd, kHiraganaDone},
    {"A: half-width letters, digits and signs", kNumberWordParens,
     {"-A", "-T", "in.brf", "out.txt"}, "out.txt",
     "12" + kSpace + "ab" + kSpace + "(" + kKo + kN + ")" + kEnd, kHiraganaDone},
};
// clang-format on

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(SwitchesEndToEndTest, EachSwitchShowsItsEffect) {
  for (const SwitchCase& row : kSwitchCases) {
    SCOPED_TRACE(row.what);
    const std::string inputName = *std::find_if(row.args.begin(), row.args.end(),
                                                [](const std::string& a) { return a[0] != '-'; });
    TempDir dir;
    dir.write(inputName, row.input);
    const RunResult r = test::runProgram(KVT_EXE, row.args, dir.path());
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "変換開始\n" + row.done);

    std::vector<std::string> written = {inputName, row.output};
    if (endsWith(row.output, ".JXW")) {
      const std::string base = row.output.substr(0, row.output.size() - 4);
      written.push_back(base + ".ATR");
      written.push_back(base + ".CTL");
      // The control file holds the text length, the text without its 0x1A.
      const std::string control = dir.read(base + ".CTL");
      ASSERT_EQ(control.size(), 1796u);
      const std::size_t length = row.expected.size() - 1;
      const std::string le = {static_cast<char>(length & 0xFF),
                              static_cast<char>(length >> 8 & 0xFF), '\0', '\0'};
      EXPECT_EQ(control.substr(14, 4), le);
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(dir.names(), written);
    ASSERT_TRUE(dir.exists(row.output));
    EXPECT_EQ(dir.read(row.output), row.expected);
  }
}

}  // namespace
}  // namespace kvt

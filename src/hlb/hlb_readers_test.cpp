// SPDX-License-Identifier: GPL-3.0-or-later
#include "hlb/hlb_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hlb/hlb_test_fixtures.h"
#include "text/sjis_to_utf8.h"

namespace kvt::hlb {
namespace {

using Lines = std::vector<std::string>;

Conversion convert(std::string_view data, Layout layout, bool dropPageNumbers = false) {
  Options options;
  options.dropPageNumberLines = dropPageNumbers;
  return convertBraille(data, layout, options);
}

// The messages are Shift-JIS; the expectations are written in UTF-8.
std::string utf8(std::string_view sjis) { return SjisToUtf8().convert(sjis); }

// Joins the warnings, one per line, so that a test can search all of them at once; an empty result
// means that there were none.
std::string allWarnings(const Conversion& c) {
  std::string out;
  for (const std::string& w : c.warnings) out += utf8(w) + "\n";
  return out;
}

// Rows of the dots column of the cell table.
TEST(CellFromDotsTest, DotsColumn) {
  struct Row {
    const char* dots;
    char cell;
  };
  const Row rows[] = {{"", ' '},       {"1", 'A'},    {"12", 'B'},    {"2346", '!'}, {"5", '"'},
                      {"3456", '#'},   {"6", ','},    {"36", '-'},    {"2", '1'},    {"25", '3'},
                      {"35", '9'},     {"4", '@'},    {"1256", '\\'}, {"45", '^'},   {"456", '_'},
                      {"123456", '='}, {"2356", '7'}, {"13456", 'Y'}};
  for (const Row& row : rows) {
    unsigned dots = 0;
    // Each digit sets the bit one below its number: "2346" gives 2 + 4 + 8 + 32 = 46, and the
    // empty string leaves 0, the blank cell.
    for (const char* d = row.dots; *d != '\0'; ++d) dots |= 1u << (*d - '1');
    EXPECT_EQ(cellFromDots(dots), row.cell) << "dots " << row.dots;
  }
}

TEST(DetectLayoutTest, SignatureThenExtension) {
  struct Row {
    const char* data;
    const char* name;
    Layout layout;
  };
  // The mixed-case names check that the extension is compared without regard to case, and
  // "book.bet/x" that a dot in a directory name is not taken for the file's extension.
  const Row rows[] = {
      {"%BET400%", "book.txt", Layout::Bet},  // the content wins
      {"ABC", "book.bet", Layout::Bet},      {"ABC", "BOOK.BES", Layout::Bet},
      {"ABC", "book.Bse", Layout::Bse},      {"%BET", "book.bse", Layout::Bet},
      {"ABC", "book.brf", Layout::Text},     {"ABC", "book.bet/x", Layout::Text},
      {"ABC", "noextension", Layout::Text},
  };
  for (const Row& row : rows) EXPECT_EQ(detectLayout(row.data, row.name), row.layout) << row.name;
}

TEST(ReadTextTest, NabccAndUnicodeBraille) {
  struct Row {
    std::string data;
    Lines lines;
  };
  // The row with a NUL passes its length, 5, because a string made from the bare literal would end
  // at the NUL and the reader would never see it.
  const Row rows[] = {
      {"ABC\r\nDEF\r\n", {"ABC", "DEF"}},
      {"ABC\rDEF\nGHI", {"ABC", "DEF", "GHI"}},  // CR, LF, no end on the last line
      {"ABC\r\n\r\nDEF", {"ABC", "", "DEF"}},
      {"abc{|}~`\r\n", {"ABC[\\]^@"}},  // lower-case cells folded
      {"  [0LRU\r\n", {"  [0LRU"}},     // leading blank cells kept
      {"AB\fC\r\n\f", {"AB\fC"}},       // form feeds kept; a final one adds no line
      {"AB\r\n\f\r\n\fCD", {"AB", "\f", "\fCD"}},
      {"ABC\r\n\x1A"
       "garbage\t",
       {"ABC"}},                             // DOS end-of-file mark
      {std::string("A\0B\r\n", 5), {"AB"}},  // NUL dropped (with a warning)
      {fixtures::unicodeBraille("[0LRU") + "\n" + fixtures::unicodeBraille("  #A"),
       {"[0LRU", "  #A"}},
      {"\xEF\xBB\xBF\xE2\xA0\x80 \xE2\xA0\xBF", {"  ="}},    // BOM; U+2800 and space are empty
      {"A" + fixtures::unicodeBraille("B") + "c", {"ABC"}},  // mixed
  };
  for (const Row& row : rows) {
    const Conversion c = convert(row.data, Layout::Text);
    EXPECT_EQ(c.error, "") << row.data;
    EXPECT_EQ(c.lines, row.lines) << row.data;
  }
  EXPECT_EQ(allWarnings(convert(std::string("A\0B", 3), Layout::Text)), "NUL バイトを 1 個取り除きました\n");
}

TEST(ReadTextTest, BadInputNamesTheLine) {
  struct Case2 {
    std::string data;
    const char* error;  // the start of the message; empty: no error
  };
  const Case2 cases[] = {
      {"ABC\r\nD\tE", "2 行目（バイト位置 6）: 制御バイト 0x09 は点字のマスではありません"},
      {"A\r\n\xE2\xA1\x81", "2 行目（バイト位置 3）: U+2841 は 7 の点か 8 の点を含みます。"},
      {"\xE2\xA2\x80", "1 行目（バイト位置 0）: U+2880 は 7 の点か 8 の点を含みます。"},
      {"AB\r\nCD\r\n\xE3\x81\x82", "3 行目（バイト位置 8）: U+3042 は点字のマスではありません"},
      {"\x82\xA0", "1 行目（バイト位置 0）: バイト 0x82 は NABCC のマスでも"},  // Shift-JIS text
      {"", "点字の行が一行も読めません"},
      {"\f\r", ""},  // one empty line is a line
  };
  for (const Case2& c : cases) {
    const Conversion conversion = convert(c.data, Layout::Text);
    // An expected success needs its own branch: the other one compares only as many bytes as the
    // expectation has, so an empty expectation would match every error.
    if (c.error[0] == '\0') {
      EXPECT_EQ(conversion.error, "");
    } else {
      EXPECT_EQ(utf8(conversion.error).substr(0, std::string_view(c.error).size()), c.error);
    }
  }
}

// A book of two pages; every line ends hard except the second of page 1.
std::vector<fixtures::BetPage> twoPages() {
  // `false` marks the one line end that is not hard. The reader ends a line at either form, so the
  // expected lines look the same. The empty line on page 2 checks that a line without cells is
  // still kept.
  return {{{{"         #A"}, {"  [0LRU", false}, {"AB"}}}, {{{"         #B"}, {""}, {"CD"}}}};
}

TEST(ReadBetTest, PagesLinesAndPageBreaks) {
  const std::string file = fixtures::betFile(twoPages());
  const Conversion kept = convert(file, Layout::Bet);
  EXPECT_EQ(kept.error, "");
  EXPECT_EQ(allWarnings(kept), "");
  // Each page break is a line holding a form feed.
  EXPECT_EQ(kept.lines, (Lines{"         #A", "  [0LRU", "AB", "\f", "         #B", "", "CD", "\f"}));
  // The count of lines starts again on each page, so both "#A" and "#B" go. The page breaks stay,
  // since they are not counted as lines of the page.
  const Conversion dropped = convert(file, Layout::Bet, /*dropPageNumbers=*/true);
  EXPECT_EQ(dropped.lines, (Lines{"  [0LRU", "AB", "\f", "", "CD", "\f"}));
}

TEST(ReadBetTest, DamageIsSkippedAndReported) {
  const std::string good = fixtures::betFile(twoPages());
  // 1,024 header bytes fill offsets 0 to 1023 and the 0xFF is at 1024, so the first page's length
  // bytes start at 1025.
  constexpr std::size_t page1 = 1025;  // after the header and its 0xFF
  const std::size_t page2 = page1 + fixtures::betPage(twoPages()[0]).size();

  struct Row {
    const char* what;
    std::string data;
    std::size_t lines;    // lines read
    std::string warning;  // a piece of the warnings
  };
  std::string unexplained = good;
  // The page's cells begin after its three header bytes, at 1025 + 3 = 1028. The byte at 1029 is
  // left a good cell, so the damage makes two runs: 1028 alone, then 1030 and 1031 merged.
  unexplained[page1 + 3] = '\x01';  // cells of the first line of page 1
  unexplained[page1 + 5] = '\x80';
  unexplained[page1 + 6] = '\x81';
  std::string shortLength = good;
  // The length is little-endian: 0x7F + 0x01 * 256 = 383. The reader then takes the page to run to
  // the end of the data and stops at the end mark, so all six lines are still read.
  shortLength[page2] = static_cast<char>(0x7F);  // page 2 claims to run past the end
  shortLength[page2 + 1] = 0x01;
  std::string noSignature = good;
  noSignature.replace(0, 4, "XXXX");
  std::string junkBetweenPages = good;
  // The two stray bytes stand where a page header is expected. The reader moves on one byte at a
  // time until the page mark is in third place, so page 2 is still found and the two bytes are
  // reported as one run.
  junkBetweenPages.insert(page2, "\x11\x22");
  // Each row looks for one piece of warning, so the same cut appears twice, for the two warnings
  // it causes. The cuts in page 2 give 4 lines: three of page 1 and the unfinished first line of
  // page 2, which is kept.
  const Row rows[] = {
      {"unexplained bytes", unexplained, 6,
       "BES/BET の形式で説明のつかない 3 バイトを読み飛ばしました（バイト位置 1028, 1030-1031）"},
      {"cut in page 2", good.substr(0, page2 + 8), 4, "のファイルの終わりを越えています"},
      {"cut in page 2", good.substr(0, page2 + 8), 4, "終わりの印（0xFF）がありません"},
      {"cut in a line", good.substr(0, page2 + 5), 4, "でページが終わるまで行末がありません"},
      {"length past the end", shortLength, 6,
       "バイト位置 " + std::to_string(page2) + " のページの長さ 383 は、バイト位置"},
      {"no signature", noSignature, 6, "バイト位置 0 に「%BET」の署名がありません"},
      {"no end mark", good.substr(0, good.size() - 1), 6, "終わりの印（0xFF）がありません"},
      {"after the end", good + "xyz", 6, "の終わりの印の後の 3 バイトは読みませんでした"},
      {"junk between pages", junkBetweenPages, 6, "（バイト位置 " + std::to_string(page2) + "-"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Conversion c = convert(row.data, Layout::Bet);
    EXPECT_EQ(c.error, "");
    // linesRead includes the page-number lines but not the page breaks, so the whole book counts 3
    // + 3 = 6.
    EXPECT_EQ(c.linesRead, row.lines);
    EXPECT_NE(allWarnings(c).find(row.warning), std::string::npos) << allWarnings(c);
  }
}

TEST(ReadBetTest, NothingReadableIsAnError) {
  const std::string good = fixtures::betFile(twoPages());
  // The file ends inside the header, directly after the header's 0xFF, or with an end mark where
  // the first page would begin. No line is read in any of them, so convertBraille sets the error
  // itself.
  const std::string cases[] = {good.substr(0, 100), good.substr(0, 1025),
                               good.substr(0, 1024) + "\xFF\xFF"};
  for (const std::string& data : cases) {
    const Conversion c = convert(data, Layout::Bet);
    EXPECT_EQ(utf8(c.error), "点字の行が一行も読めません");
    EXPECT_TRUE(c.lines.empty());
  }
  EXPECT_NE(allWarnings(convert(good.substr(0, 100), Layout::Bet))
                .find("BES/BET のヘッダーが途中で切れています: 1024 バイトのヘッダーの中、"
                      "バイト位置 100 でファイルが終わります"),
            std::string::npos);
}

TEST(ReadBseTest, HeaderSkippedAndSummarised) {
  // Title and author in Shift-JIS: 点字の本, 山田.
  const std::string file = fixtures::bseFile("\x93\x5F\x8E\x9A\x82\xCC\x96\x7B", "\x8E\x52\x93\x63",
                                             {"  [0LRU", "abc", ""});
  const Conversion c = convert(file, Layout::Bse);
  EXPECT_EQ(c.error, "");
  // "abc" comes back as "ABC": the lines after the header are folded to upper case as in a plain
  // text. The empty last line is kept.
  EXPECT_EQ(c.lines, (Lines{"  [0LRU", "ABC", ""}));
  EXPECT_EQ(utf8(c.summary), "BSE 表題「点字の本」、著者「山田」");
}

TEST(ReadBseTest, DamageIsSkippedAndReported) {
  std::string file = fixtures::bseFile("T", "A", {"AB", "CD"});
  file.insert(512 + 4, "\t");  // the second line starts at 516
  Conversion c = convert(file, Layout::Bse);
  // The tab costs only a warning here, while in a plain text the same byte is an error that stops
  // the conversion.
  EXPECT_EQ(c.lines, (Lines{"AB", "CD"}));
  EXPECT_EQ(allWarnings(c), "BSE の形式で説明のつかない 1 バイトを読み飛ばしました（バイト位置 516）\n");

  // Twenty places are listed, the rest only counted.
  std::string many = fixtures::bseFile("T", "A", {std::string(25, 'A')});
  // Every insertion shifts the rest by one, so the step of 2 puts one tab after each A, at 513,
  // 515 and so on to 561. The cells between them keep the runs from merging: 25 runs, of which the
  // 20th is at 513 + 2 * 19 = 551 and the last 5 are only counted.
  for (std::size_t k = 0; k < 25; ++k) many.insert(512 + 1 + 2 * k, "\t");
  c = convert(many, Layout::Bse);
  EXPECT_EQ(c.lines, Lines{std::string(25, 'A')});
  EXPECT_NE(allWarnings(c).find("25 バイトを読み飛ばしました（バイト位置 513, 515, "), std::string::npos)
      << allWarnings(c);
  EXPECT_NE(allWarnings(c).find(", 551、ほか 5 か所）\n"), std::string::npos) << allWarnings(c);

  // A file of 300 bytes ends inside the 512-byte header, so there is a warning for the cut and,
  // with no line read, an error as well.
  c = convert(file.substr(0, 300), Layout::Bse);
  EXPECT_EQ(utf8(c.error), "点字の行が一行も読めません");
  EXPECT_EQ(allWarnings(c),
            "BSE のヘッダーが途中で切れています: 512 バイトのヘッダーの中、"
            "バイト位置 300 でファイルが終わります\n");
}

TEST(FormatOutputTest, TextAndBse) {
  const Lines lines = {"  [0LRU", "", "AB"};
  EXPECT_EQ(formatOutput(lines, /*textOutput=*/true), "  [0LRU\r\n\r\nAB\r\n");
  const std::string bse = formatOutput(lines, /*textOutput=*/false);
  EXPECT_EQ(bse.substr(0, 512), std::string(512, ' '));
  // The leading blanks and the empty line must survive the round trip, since kvt's layout depends
  // on the lines coming back unchanged.
  EXPECT_EQ(convert(bse, Layout::Bse).lines, lines);  // read back as the intermediate file
}

}  // namespace
}  // namespace kvt::hlb

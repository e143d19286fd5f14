// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end tests of the report of doubtful spots on standard error.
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

const std::string kStart = "変換開始\n";
const std::string kHiraganaDone = "ひらがなテキストファイルを作成しました\n";

// The run's working directory is the temporary one, so bare names such as in.brf resolve there and
// appear in the report exactly as given on the command line.
RunResult kvt(const TempDir& dir, const Args& args, std::string_view stdinData = {}) {
  return test::runProgram(KVT_EXE, args, dir.path(), {}, stdinData);
}

// This line ends the report, and n counts the spots that are only summed up per kind as well as
// those listed one by one.
std::string total(int n) { return "kvt: 確認が必要な箇所が " + std::to_string(n) + " か所あります\n"; }

// One spot of each kind, where it stood in the file read: before the lines
// were joined, folded and substituted.
TEST(SpotReportTest, EachKindInItsInputLine) {
  struct Case {
    const char* what;
    Args switches;
    std::string input;
    std::string report;  // without the total; empty: nothing at all
  };
  // In the expected lines 【】 encloses the doubtful cells within their neighbours, and the
  // parentheses repeat the same stretch in Unicode Braille: [0@A gives [0【@A】 and then ⠪⠴【⠈⠁】. The
  // number after the file name is the input line, so the joined continuation row expects 2
  // although its text ends up in one paragraph.
  const Case cases[] = {
      {"clean input", {"-T"}, "[0LRU\r\n", ""},
      {"prefix and cell in no list", {"-T"}, "[0@A\r\n",
       "kvt: in.brf:1: 表にない前置点の組: [0【@A】 (⠪⠴【⠈⠁】): 削除しました\n"},
      {"... behind a substituted pair, in lower case", {"-T"}, "--*@a\r\n",
       "kvt: in.brf:1: 表にない前置点の組: --*【@a】 (⠤⠤⠡【⠈⠁】): 削除しました\n"},
      {"... in a joined continuation line", {"-T"}, "    [0\r\n      [0@A\r\n",
       "kvt: in.brf:2: 表にない前置点の組: [0【@A】 (⠪⠴【⠈⠁】): 削除しました\n"},
      {"a cell no rule reads", {"-T"}, "2*\r\n",
       "kvt: in.brf:1: 読めない記号: 【2】* (【⠆】⠡): 削除しました\n"},
      {"a ruled line", {"-T"}, "[0\r\n------\r\n",
       "kvt: in.brf:2: 罫線とみなした行: 【------】 (【⠤⠤⠤⠤⠤⠤】): 空行にしました\n"},
      {"a run of 3", {"-T"}, "#A33333B\r\n",
       "kvt: in.brf:1: マス3の連続: #A【33333】B (⠼⠁【⠒⠒⠒⠒⠒】⠃): 削除しました\n"},
      {"a parenthesis open at the line end", {"-T"}, "7*\r\n*7\r\n",
       "kvt: in.brf:1: 閉じていない括弧: 【7】* (【⠶】⠡): 行末で開いたままです\n"
       "kvt: in.brf:2: 閉じていない括弧: *【7】 (⠡【⠶】): 行末で開いたままです\n"},
      {"a corner bracket open at the line end", {"-T"}, "-*\r\n",
       "kvt: in.brf:1: 閉じていないかぎ括弧: 【-】* (【⠤】⠡): 行末で開いたままです\n"},
      {"a quotation open at the document end", {"-T"}, "8AB\r\n*\r\n",
       "kvt: in.brf:1: 閉じていない外国語引用符: 【8】AB (【⠦】⠁⠃): 文書の終わりで開いたままです\n"},
      {"a quotation closed on a later line", {"-T"}, "8AB\r\nC0*\r\n", ""},
      {"ヵ in hiragana output", {"-T", "-Z"}, "\x82\xA9\x83\x95\r\n",
       "kvt: in.brf:1: ひらがなにない文字: か【ヵ】: カタカナのままです\n"},
      {"ヴ is the sound's own character", {"-T", "-Z"}, "\x83\x94\r\n", ""},
      {"a double-byte character in half-width output", {"-K"}, "*\x8A\xBF\r\n",
       "kvt: in.brf:1: 半角にない文字: *【漢】 (⠡【漢】): 全角のままです\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("in.brf", c.input);
    Args args = c.switches;
    // The input has to be called in.brf, because the expected reports quote that name.
    args.insert(args.end(), {"in.brf", "out.txt"});
    const RunResult r = kvt(dir, args);
    EXPECT_EQ(r.exitStatus, 0);
    // Each spot takes one line, so the newlines give the total: the open parenthesis row has two
    // lines and expects total(2). This holds only while a row stays within the twenty spots that
    // are listed singly.
    const int spots = static_cast<int>(std::count(c.report.begin(), c.report.end(), '\n'));
    // Without spots standard error must be completely empty, with no total of zero.
    EXPECT_EQ(r.err, spots == 0 ? "" : c.report + total(spots));
  }
}

TEST(SpotReportTest, TheFirstTwentyThenACountPerKind) {
  std::string input;
  // These 25 spots of one kind use up the twenty listed places and leave 5 over, so the 3 of the
  // second kind below show up only as a count.
  for (int k = 0; k < 25; ++k) input += "@A\r\n";
  for (int k = 0; k < 3; ++k) input += "2\r\n";
  TempDir dir;
  dir.write("in.brf", input);
  const RunResult r = kvt(dir, {"-T", "in.brf"});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, kStart + kHiraganaDone);
  std::string expected;
  // Every input line holds one spot, so k is both the spot's position in the report and its line
  // number.
  for (int k = 1; k <= 20; ++k) {
    expected += "kvt: in.brf:" + std::to_string(k) + ": 表にない前置点の組: 【@A】 (【⠈⠁】): 削除しました\n";
  }
  expected += "kvt: 表にない前置点の組: ほかに 5 か所\n";
  expected += "kvt: 読めない記号: ほかに 3 か所\n";
  // The total covers listed and counted spots alike: 20 + 5 + 3 = 28.
  EXPECT_EQ(r.err, expected + total(28));
}

// --no-report silences the report alone: the output and the status stay.
TEST(SpotReportTest, NoReportChangesNothingElse) {
  TempDir dir;
  // Each line has one spot, an unlisted pair and then an open parenthesis, so there is something
  // to silence.
  dir.write("in.brf", "[0@A\r\n7*\r\n");
  const RunResult reported = kvt(dir, {"-T", "in.brf", "a.txt"});
  const RunResult quiet = kvt(dir, {"-T", "--no-report", "in.brf", "b.txt"});
  EXPECT_EQ(quiet.exitStatus, reported.exitStatus);
  EXPECT_EQ(quiet.out, reported.out);
  // Without this check the empty quiet.err below would prove nothing.
  EXPECT_NE(reported.err, "");
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(dir.read("b.txt"), dir.read("a.txt"));
  // The switch takes no value, so giving it one is an error.
  const RunResult valued = kvt(dir, {"--no-report=yes", "in.brf"});
  EXPECT_EQ(valued.exitStatus, 1);
}

// Standard input is named "-"; the spots found before a failure are reported
// after its message.
TEST(SpotReportTest, StandardInputAndAFailure) {
  TempDir dir;
  // On Linux every write to /dev/full fails for lack of space, so the input is read and its spot
  // found before the run fails.
  const RunResult r = kvt(dir, {"-T", "-", "/dev/full"}, "[0@A\r\n");
  EXPECT_EQ(r.exitStatus, 1);
  const std::string spot = "kvt: -:1: 表にない前置点の組: [0【@A】 (⠪⠴【⠈⠁】): 削除しました\n";
  ASSERT_GE(r.err.size(), spot.size());
  EXPECT_TRUE(r.err.ends_with(spot + total(1))) << r.err;
  // The failure's wording is left open; with the match at the end above, this shows that some
  // other text precedes the report.
  EXPECT_FALSE(r.err.starts_with("kvt: -:1:")) << "the failure's message comes first";
}

}  // namespace
}  // namespace kvt

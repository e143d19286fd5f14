// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end tests of the kvt program: console messages, exit statuses and the
// bytes of the files it writes, run in a fresh working directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "unit_support.h"

namespace kvt {
namespace {

using test::RunResult;
using test::TempDir;
using Args = std::vector<std::string>;

// Shift-JIS bytes of the texts the tests expect in files.
const std::string kKonnichiwa = "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD";  // こんにちは
const std::string kKon = "\x82\xB1\x82\xF1";                                 // こん
const std::string kNichiwa = "\x82\xC9\x82\xBF\x82\xCD";                     // にちは
// The NABCC cells of こんにちは.
const std::string kKonnichiwaCells = "[0LRU";

const std::string kUsage =
    "墨訳支援ソフト　KVT  version 1.00A\n"
    "使用書式：  A>KVT [-オプションスイッチ] 入力ファイル名 [出力ファイル名]\n"
    "============  オプションスイッチ一覧  ============\n"
    "  N: ＮＡＢＣＣファイルの入力\n"
    "  Z: かなファイルの入力\n"
    "  S: 墨字ファイルの入力\n"
    "  J: 一太郎ファイルの出力\n"
    "  T: 全角テキストファイルの出力\n"
    "  K: 半角テキストファイルの出力\n"
    "  A: 英数字及び記号の半角変換\n"
    "  H: 数字のみの半角変換\n"
    "  C: スペースのカット\n"
    "  D: ダイレクト変換\n"
    "  L: 行の連結\n"
    "  P: 変換時の画面出力\n"
    "============  KVT 独自の指定  ============\n"
    "  M: 漢字かな交じり文の出力（--kanji）\n"
    "  --engine=mozc|kkc: かな漢字変換エンジン（既定は Mozc、使えなければ libkkc）\n"
    "  U: UTF-8 のテキストを読み書き（--utf8）\n"
    "  -: 入力ファイル名なら標準入力、出力ファイル名なら標準出力\n"
    "  --: これより後はすべてファイル名\n"
    "  --proof FILE: 校正用シート（HTML）も書く\n"
    "  --help: この画面を表示\n"
    "  --version: 版数を表示\n"
    "  --no-report: 確認が必要な箇所を報告しない\n";
const std::string kStart = "変換開始\n";
const std::string kHiraganaDone = "ひらがなテキストファイルを作成しました\n";
const std::string kIchitaroDone = "一太郎一括入力ファイルを作成しました\n";

RunResult kvt(const TempDir& dir, const Args& args) {
  return test::runProgram(KVT_EXE, args, dir.path());
}

TEST(KvtUsageTest, NoFileNameShowsTheUsageScreen) {
  for (const Args& args : {Args{}, Args{"--help"}, Args{"-np", " "}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    TempDir dir;
    const RunResult r = kvt(dir, args);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, kUsage);
    EXPECT_EQ(r.err, "");
  }
}

TEST(KvtUsageTest, TooManyParameters) {
  const Args kTen = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "-P"};
  for (const Args& args : {Args{"a", "b", "c"}, kTen}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    TempDir dir;
    const RunResult r = kvt(dir, args);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "\aパラメータの数が多すぎます\n");
  }
}

TEST(KvtConversionTest, PrintInputIsCopiedLineByLine) {
  // No joining, no translation, no blank-line limit; a ruled line becomes empty;
  // an LF alone ends a line, which is written with CR LF like every other.
  const std::string input =
      "      abc\r\n        def\r\n------\r\n\r\n\r\n\r\nx\ny\r\n\x1A"
      "junk";
  const std::string expected =
      "      abc\r\n        def\r\n\r\n\r\n\r\n\r\nx\r\ny\r\n\x1A";
  for (const Args& args : {Args{"-s", "in.brf", "out.txt"}, Args{"in.txt", "out.txt", "-P"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    TempDir dir;
    dir.write(args[0] == "-s" ? "in.brf" : "in.txt", input);
    const RunResult r = kvt(dir, args);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(dir.read("out.txt"), expected);
    const std::string echo = "      abc\n        def\n\n\n\n\nx\ny\n";
    EXPECT_EQ(r.out, kStart + (args.back() == "-P" ? echo : "") + kHiraganaDone);
    EXPECT_EQ(r.err, "");
  }
}

// The same document with each kind of line end: the marks that end a line
// (the full stop before the line end, the question mark at the end of the
// file) are kept, and every output line ends with CR LF.
TEST(KvtConversionTest, AnyLineEndEndsALine) {
  const std::string expected = kKonnichiwa + "\x81\x42\r\n\r\n" + kKonnichiwa + "\x81\x48\r\n\x1A";
  for (const std::string& end : {std::string("\r\n"), std::string("\r"), std::string("\n")}) {
    SCOPED_TRACE(::testing::PrintToString(end));
    TempDir dir;
    dir.write("in.brf", kKonnichiwaCells + "4" + end + end + kKonnichiwaCells + "5" + end);
    ASSERT_EQ(kvt(dir, {"-t", "in.brf", "out.txt"}).exitStatus, 0);
    EXPECT_EQ(dir.read("out.txt"), expected);
  }
  // LF CR is two line ends.
  TempDir dir;
  dir.write("in.brf", kKonnichiwaCells + "4\n\r" + kKonnichiwaCells + "5\n");
  ASSERT_EQ(kvt(dir, {"-t", "in.brf", "out.txt"}).exitStatus, 0);
  EXPECT_EQ(dir.read("out.txt"), expected);
}

// Lines of Braille written by others, in a file with LF line ends: each comes
// out whole, and only the real rule becomes an empty line.
TEST(KvtConversionTest, RealBrailleComesOutWhole) {
  struct Row {
    const char* cells;
    const char* print;  // UTF-8
  };
  const Row rows[] = {
      {"AAAAAA6", "ああああああ！"},
      {"-AAAAAA-", "「ああああああ」"},
      {"'UUUUU4", "わははははは。"},
      {"A    B", "あ　　　　い"},
      {"  7======7", ""},
      {"@$ @\\ ^Q .> 5A", "きぇ　すぃ　ぢぇ　ふょ　うぁ"},
      {"4* 4[ _>", "ぐぁ　ぐぉ　ヴょ"},
      {";,X-]0", "Ｘせん"},
      {";,,MS-;,,DOS", "ＭＳ－ＤＯＳ"},
  };
  std::string input;
  std::string expected;
  for (const Row& row : rows) {
    input += std::string(row.cells) + "\n";
    expected += test::sjis(row.print) + "\r\n";
  }
  TempDir dir;
  dir.write("in.brf", input);
  ASSERT_EQ(kvt(dir, {"-t", "in.brf", "out.txt"}).exitStatus, 0);
  EXPECT_EQ(dir.read("out.txt"), expected + "\x1A");
}

TEST(KvtConversionTest, IchitaroOutputWritesTheThreeFiles) {
  TempDir dir;
  dir.write("doc.brf", kKonnichiwaCells + "\r\n");
  const RunResult r = kvt(dir, {"doc.brf"});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, kStart + kIchitaroDone);
  EXPECT_EQ(dir.read("doc.JXW"), kKonnichiwa + "\r\n\x1A");
  EXPECT_EQ(dir.read("doc.ATR"), std::string("\0\0\0\xA0\x0A\0\0\0\0\x02", 10));
  const std::string control = dir.read("doc.CTL");
  ASSERT_EQ(control.size(), 1796u);
  EXPECT_EQ(control.substr(14, 4), std::string("\x0C\0\0\0", 4));
}

TEST(KvtConversionTest, IndentedContinuationLinesAreJoined) {
  TempDir dir;
  // 6, then 8 and 10: one line, the continuations with one and two spaces.
  dir.write("in.brf", "      [0\r\n        LRU\r\n          [0\r\n");
  dir.write("joined.brf", "      [0 LRU  [0\r\n");
  ASSERT_EQ(kvt(dir, {"-t", "in.brf"}).exitStatus, 0);
  ASSERT_EQ(kvt(dir, {"-t", "joined.brf"}).exitStatus, 0);
  EXPECT_EQ(dir.read("in.TXT"), dir.read("joined.TXT"));

  // Indented 3, or 4 followed by 5: never joined.
  dir.write("apart.brf", "   [0\r\n     LRU\r\n    [0\r\n     LRU\r\n");
  ASSERT_EQ(kvt(dir, {"-t", "apart.brf"}).exitStatus, 0);
  const std::string out = dir.read("apart.TXT");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4) << out;
}

TEST(KvtConversionTest, AtMostTwoEmptyTranslatedLinesInARow) {
  TempDir dir;
  dir.write("in.brf", "[0\r\n\r\n\r\n------\r\n\r\n\r\nLRU\r\n\r\n[0");
  const RunResult r = kvt(dir, {"-t", "in.brf", "out.txt"});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(dir.read("out.txt"), kKon + "\r\n\r\n\r\n" + kNichiwa + "\r\n\r\n" + kKon + "\r\n\x1A");
}

TEST(KvtTableFileTest, TablesExtendTheSubstitutionsAndTheWordList) {
  TempDir dir;
  dir.write("KVT-B.TBL", "LRU\r\n\x8A\xBF\r\n");  // LRU becomes 漢
  dir.write("in.brf", kKonnichiwaCells + "\r\n");
  EXPECT_EQ(kvt(dir, {"-t", "in.brf"}).exitStatus, 0);
  EXPECT_EQ(dir.read("in.TXT"), kKon + "\x8A\xBF\r\n\x1A");

  // ｺｰﾋｰ in a kana file: the long vowel after ｺ is ｳ, unless the word is listed.
  dir.write("kana.txt", "\xBA\xB0\xCB\xB0\r\n");
  EXPECT_EQ(kvt(dir, {"-z", "kana.txt", "a.txt"}).exitStatus, 0);
  EXPECT_EQ(dir.read("a.txt"), "\x82\xB1\x82\xA4\x82\xD0\x81[\r\n\x1A");  // こうひー
  dir.write("KVT-M.TBL", "\x82\xB1\x81[\x82\xD0\x81[\r\n");               // こーひー
  EXPECT_EQ(kvt(dir, {"-z", "kana.txt", "b.txt"}).exitStatus, 0);
  EXPECT_EQ(dir.read("b.txt"), "\x82\xB1\x81[\x82\xD0\x81[\r\n\x1A");
}

TEST(KvtTableFileTest, APatternWithoutItsTextStopsEvenWithoutAFileName) {
  TempDir dir;
  dir.write("KVT-B.TBL", "a\r\nb\r\nc\r\n");
  const RunResult r = kvt(dir, {});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "\aファイルの最後にリターンがありません\nkvt: KVT-B.TBL: 点字の行の後に墨字の行がありません\n");
}

// A table in UTF-8, with or without a byte-order mark, reads as the same
// table in Shift-JIS.
TEST(KvtTableFileTest, TablesInUtf8) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string sjis;
  };
  const Case kCases[] = {
      // LRU (にちは) becomes ＜挨拶＞.
      {"KVT-B.TBL", "LRU\r\n＜挨拶＞\r\n",
       "LRU\r\n\x81\x83\x88\xA5\x8E\x41\x81\x84\r\n"},
      {"KVT-B.TBL", "\xEF\xBB\xBFLRU\r\n＜挨拶＞\r\n",
       "LRU\r\n\x81\x83\x88\xA5\x8E\x41\x81\x84\r\n"},
      // こんにちは kept in katakana.
      {"KVT-M.TBL", "\xEF\xBB\xBF　\r\nこんにちは\r\n",
       "\x81\x40\r\n\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.utf8);
    std::string outputs[2];
    for (int k = 0; k < 2; ++k) {
      TempDir dir;
      dir.write(c.name, k == 0 ? c.utf8 : c.sjis);
      dir.write("in.brf", kKonnichiwaCells + "\r\n");
      const RunResult r = kvt(dir, {"-T", "in.brf", "out.txt"});
      EXPECT_EQ(r.exitStatus, 0) << r.err;
      EXPECT_EQ(r.out, kStart + kHiraganaDone);
      outputs[k] = dir.read("out.txt");
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    if (std::string(c.name) == "KVT-B.TBL") {
      EXPECT_EQ(outputs[0], kKon + "\x81\x83\x88\xA5\x8E\x41\x81\x84\r\n\x1A");  // こん＜挨拶＞
    }
  }
}

// A pair that grows its line 400 times stops the run at 64 times, before it
// takes the memory of the 200 MB the line would become.
TEST(KvtTableFileTest, APairThatGrowsTheLineTooFarStops) {
  TempDir dir;
  dir.write("KVT-B.TBL", "A\r\n" + std::string(400, 'B') + "\r\n");
  std::string line;
  for (int i = 0; i < 256 * 1024; ++i) line += "AC";
  dir.write("in.brf", line + "\r\n");
  const RunResult r = kvt(dir, {"-T", "in.brf", "out.txt"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.out, kStart);
  EXPECT_EQ(r.err, "\aエラーが発生しました\nkvt: KVT-B.TBL:1: この組で行が長くなりすぎました\n");
  struct rusage usage {};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 150 * 1024) << "KiB";  // unbounded: about 480 MiB
}

TEST(KvtTableFileTest, UnreadableTablesAreSkippedSilently) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("KVT-B.TBL").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("KVT-M.TBL").c_str(), 0755), 0);
  const RunResult r = kvt(dir, {});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, kUsage);
  EXPECT_EQ(r.err, "");
}

TEST(KvtFailureTest, MissingInputCreatesNoOutput) {
  TempDir dir;
  const RunResult r = kvt(dir, {"-t", "missing.brf"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "\aファイルが見つかりません\nkvt: missing.brf: No such file or directory\n");
  EXPECT_FALSE(dir.exists("missing.TXT"));
}

TEST(KvtFailureTest, InputWithoutAnyLine) {
  for (const std::string input : {"",
                                  "\x1A"
                                  "abc\r\n"}) {
    SCOPED_TRACE(::testing::PrintToString(input));
    TempDir dir;
    dir.write("in.brf", input);
    const RunResult r = kvt(dir, {"-t", "in.brf", "out.txt"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, kStart);
    EXPECT_EQ(r.err, "\aファイルの最後にリターンがありません\nkvt: in.brf: 読み取る行がありません\n");
    ASSERT_TRUE(dir.exists("out.txt"));
    EXPECT_EQ(dir.read("out.txt"), "");
  }
}

TEST(KvtFailureTest, FullDisk) {
  TempDir dir;
  ASSERT_EQ(access("/dev/full", W_OK), 0) << "needs /dev/full";
  ASSERT_EQ(symlink("/dev/full", dir.file("out.txt").c_str()), 0);
  dir.write("in.txt", "abc\r\n");
  const RunResult r = kvt(dir, {"-s", "in.txt", "out.txt"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err, "\aディスクが一杯で書き込めません\nkvt: out.txt: No space left on device\n");
}

TEST(KvtFailureTest, OutputThatIsTheInputIsRefused) {
  // The text file itself, and a side file of the batch-input document.
  for (const Args& args : {Args{"-s", "in.txt", "in.txt"}, Args{"-s", "in.ATR", "in"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    TempDir dir;
    dir.write(args[1], "abc\r\n");
    const RunResult r = kvt(dir, args);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "\aエラーが発生しました\nkvt: " + args[1] + ": 入力ファイルと同じファイルです\n");
    EXPECT_EQ(dir.read(args[1]), "abc\r\n");
    EXPECT_FALSE(dir.exists("in.JXW"));
  }
}

// Starts kvt with `args` on the FIFO "in.brf" in `dir`, writes two lines to
// it, lets kvt take both and wait for a third, which never comes, then sends
// it `sig` and returns how it ended.
RunResult signalWhileWaitingForInput(const TempDir& dir, const std::vector<std::string>& args,
                                     int sig) {
  if (mkfifo(dir.file("in.brf").c_str(), 0600) != 0) {
    ADD_FAILURE() << "mkfifo";
    return {};
  }
  test::Process kvtProcess(KVT_EXE, args, dir.path());
  // Opening blocks until kvt opens its end.
  const int fifo = open(dir.file("in.brf").c_str(), O_WRONLY);
  if (fifo < 0) {
    ADD_FAILURE() << "open the FIFO";
    return {};
  }
  const std::string lines = kKonnichiwaCells + "\r\n" + kKonnichiwaCells + "\r\n";
  EXPECT_EQ(write(fifo, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  for (int unread = 1, tries = 0; unread > 0 && tries < 1000; ++tries) {
    EXPECT_EQ(ioctl(fifo, FIONREAD, &unread), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kvtProcess.signal(sig);
  RunResult r = kvtProcess.wait(20);
  close(fifo);
  return r;
}

// SIGINT, SIGTERM and SIGHUP abort alike; the exit status tells which came.
TEST(KvtAbortTest, InterruptWhileWaitingForASlowInput) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    const RunResult r = signalWhileWaitingForInput(dir, {"-t", "in.brf", "out.txt"}, sig);
    EXPECT_EQ(r.exitStatus, 128 + sig);
    EXPECT_EQ(r.out, kStart);
    EXPECT_EQ(r.err, "処理を中断します\n");
    EXPECT_EQ(dir.read("out.txt"), kKonnichiwa + "\r\n" + kKonnichiwa + "\r\n");
  }
}

// The lines of an input that comes slowly are echoed (switch P) as they come,
// not once enough of them have gathered: kvt is killed while it waits.
TEST(KvtConversionTest, EchoesTheLinesOfASlowInputAsTheyCome) {
  TempDir dir;
  const RunResult r = signalWhileWaitingForInput(dir, {"-T", "-P", "in.brf", "out.txt"}, SIGKILL);
  EXPECT_EQ(r.out, kStart + "こんにちは\nこんにちは\n");
}

}  // namespace
}  // namespace kvt

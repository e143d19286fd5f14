// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end tests of hlb, alone and as kvt's pre-converter: the files it
// writes, its messages and exit statuses, on fixtures built from cells.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "hlb/hlb_test_fixtures.h"
#include "unit_support.h"

namespace kvt {
namespace {

using test::RunResult;
using test::TempDir;
using Args = std::vector<std::string>;
namespace fixtures = hlb::fixtures;

RunResult runHlbExe(const TempDir& dir, const Args& args) {
  return test::runProgram(HLB_EXE, args, dir.path());
}

std::string directoryOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// A book of two pages, as kvt reads it after hlb: each page's first line is
// its page number, and a page break (a line holding a form feed) ends each page.
const std::vector<fixtures::BetPage> kBook = {
    {{{"         #A"}, {"  [0LRU", false}, {"T@W*0F"}}},
    {{{"         #B"}, {"  [0LRU"}}},
};
const std::string kBookCells =
    "         #A\r\n  [0LRU\r\nT@W*0F\r\n\f\r\n         #B\r\n  [0LRU\r\n\f\r\n";

TEST(HlbTest, NabccTextInEitherCaseAndAnyLineEnd) {
  TempDir dir;
  dir.write("in.brf",
            "  [0lru\nt@w*0f\r\x0c"
            "abc\r\n");
  const RunResult r = runHlbExe(dir, {"in.brf", "out.brl", "/T"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "hlb: in.brf: out.brl に 3 行を書きました\n");
  EXPECT_EQ(dir.read("out.brl"), "  [0LRU\r\nT@W*0F\r\n\fABC\r\n");  // the form feed kept
}

TEST(HlbTest, UnicodeBrailleSample) {
  TempDir dir;
  const RunResult r =
      runHlbExe(dir, {test::sourcePath("examples/sample-unicode.txt"), "out.brl", "/t"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(dir.read("out.brl"), test::readFile(test::sourcePath("examples/sample.brf")));
}

TEST(HlbTest, BetAndBesFiles) {
  TempDir dir;
  dir.write("book.bet", fixtures::betFile(kBook));
  dir.write("book.bes", fixtures::betFile(kBook));
  dir.write("signed.txt", fixtures::betFile(kBook));  // known by its "%BET" signature
  for (const char* name : {"book.bet", "book.bes", "signed.txt"}) {
    SCOPED_TRACE(name);
    const RunResult r = runHlbExe(dir, {name, "out.brl", "/T"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.read("out.brl"), kBookCells);
  }
  const RunResult r = runHlbExe(dir, {"book.bet", "out.brl", "/T", "/P"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(dir.read("out.brl"), "  [0LRU\r\nT@W*0F\r\n\f\r\n  [0LRU\r\n\f\r\n");
}

TEST(HlbTest, BseFileWithItsTitleOnStandardError) {
  TempDir dir;
  // 点字の本 by 山田, in Shift-JIS.
  dir.write("book.bse", fixtures::bseFile("\x93\x5F\x8E\x9A\x82\xCC\x96\x7B", "\x8E\x52\x93\x63",
                                          {"  [0LRU", "t@w*0f"}));
  const RunResult r = runHlbExe(dir, {"book.bse", "out.brl", "/T"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err, "hlb: book.bse: BSE 表題「点字の本」、著者「山田」\n");
  EXPECT_EQ(dir.read("out.brl"), "  [0LRU\r\nT@W*0F\r\n");
}

// Without /T the output is a BSE file, the intermediate form of kvt's switch L.
TEST(HlbTest, WithoutSlashTTheOutputIsABseFile) {
  TempDir dir;
  dir.write("in.brf", "  [0LRU\r\n");
  ASSERT_EQ(runHlbExe(dir, {"in.brf", "mid.bse"}).exitStatus, 0);
  EXPECT_EQ(dir.read("mid.bse"), std::string(512, ' ') + "  [0LRU\r\n");
  ASSERT_EQ(runHlbExe(dir, {"mid.bse", "out.brl", "/T"}).exitStatus, 0);
  EXPECT_EQ(dir.read("out.brl"), "  [0LRU\r\n");
}

// Input it cannot convert: a message with the line, exit 1, and neither an
// output file nor a temporary one; an existing output stays as it was.
TEST(HlbTest, BadInputWritesNothing) {
  struct Row {
    const char* what;
    std::string data;
    std::string message;
  };
  const Row rows[] = {
      {"dot 7", "  [0LRU\n" + fixtures::unicodeBraille("AB") + "\xE2\xA1\x80",
       "hlb: in.txt: 2 行目（バイト位置 14）: U+2840 は 7 の点か 8 の点を含みます"},
      {"tab", "ABC\tD", "hlb: in.txt: 1 行目（バイト位置 3）: 制御バイト 0x09"},
      {"Shift-JIS text", "\x82\xB1\x82\xF1", "hlb: in.txt: 1 行目（バイト位置 0）: バイト 0x82"},
      {"empty", "",
       "hlb: in.txt: 点字の行が一行も読めません。出力は書いていません（hlb が読むのは NABCC/BRF "
       "テキスト、UTF-8 の Unicode 点字、BES/BET と BSE のファイルです）\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    dir.write("in.txt", row.data);
    const RunResult r = runHlbExe(dir, {"in.txt", "out.brl", "/T"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err.substr(0, row.message.size()), row.message) << r.err;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"in.txt"});

    dir.write("old.brl", "OLD\r\n");
    EXPECT_EQ(runHlbExe(dir, {"in.txt", "old.brl", "/T"}).exitStatus, 1);
    EXPECT_EQ(dir.read("old.brl"), "OLD\r\n");
  }
}

TEST(HlbTest, UnreadableInputAndWrongArguments) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
  // A name is written as its own bytes, whatever the console's encoding.
  RunResult r = runHlbExe(dir, {"点字.brf", "out.brl", "/T"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err, "hlb: 点字.brf: ファイルを読めません: No such file or directory\n");
  r = runHlbExe(dir, {"folder", "out.brl", "/T"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.err.find("hlb: folder: ファイルを読めません: "), std::string::npos);
  dir.write("in.brf", "ABC\r\n");
  r = runHlbExe(dir, {"in.brf", "folder", "/T"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.err.find("hlb: folder: ファイルを書けません: "), std::string::npos) << r.err;
  for (const Args& args : {Args{}, Args{"in.brf"}, Args{"a", "b", "c"}}) {
    r = runHlbExe(dir, args);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.err.rfind("使い方: hlb 入力 出力 [/T] [/P]\n", 0), 0u) << r.err;
  }
  r = runHlbExe(dir, {"--help"});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out.rfind("使い方: hlb 入力 出力 [/T] [/P]\n", 0), 0u) << r.out;
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"folder", "in.brf"}));
}

// A damaged BET file: what is readable is converted, every skip is reported
// with its offset, and the exit status tells whether any line was read.
TEST(HlbTest, DamagedBetFiles) {
  const std::string good = fixtures::betFile(kBook);
  const std::size_t page2 = 1025 + fixtures::betPage(kBook[0]).size();
  TempDir dir;

  std::string damaged = good.substr(0, page2 + 8);  // cut inside page 2's first line
  damaged[1025 + 3] = '\x07';                       // a byte the layout does not explain
  dir.write("cut.bet", damaged);
  RunResult r = runHlbExe(dir, {"cut.bet", "out.brl", "/T"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(dir.read("out.brl"), "        #A\r\n  [0LRU\r\nT@W*0F\r\n\f\r\n     \r\n");
  EXPECT_NE(r.err.find("hlb: cut.bet: 警告: BES/BET の形式で説明のつかない 1 バイトを読み飛ばし"
                       "ました（バイト位置 1028）\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("hlb: cut.bet: 警告: 終わりの印（0xFF）がありません"), std::string::npos)
      << r.err;

  dir.write("header.bet", good.substr(0, 700));
  r = runHlbExe(dir, {"header.bet", "none.brl", "/T"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.err.find("hlb: header.bet: 警告: BES/BET のヘッダーが途中で切れています: 1024 "
                       "バイトのヘッダーの中、バイト位置 700 でファイルが終わります\n"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(dir.exists("none.brl"));
}

// kvt with the real hlb found through PATH.
class KvtThroughHlbTest : public ::testing::Test {
 protected:
  RunResult kvt(const Args& args) {
    return test::runProgram(KVT_EXE, args, dir_.path(),
                            {"PATH=" + directoryOf(HLB_EXE) + ":" + test::currentPath()});
  }
  // What kvt makes of the same cells read directly as NABCC.
  std::string directly(const std::string& cells, const Args& more = {}) {
    TempDir other;
    other.write("same.brf", cells);
    Args args = {"-T", "same.brf", "out.txt"};
    args.insert(args.end(), more.begin(), more.end());
    const RunResult r = test::runProgram(KVT_EXE, args, other.path());
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    return other.read("out.txt");
  }
  TempDir dir_;
};

// With -B, or recognised by what it holds: a Unicode Braille file named like a
// print file is translated, not copied.
TEST_F(KvtThroughHlbTest, UnicodeBrailleToHiragana) {
  const std::string expected = test::readFile(test::sourcePath("examples/sample.expected.txt"));
  for (const Args& args : {Args{"-B", "-T", "story.txt", "out.txt"}, Args{"-T", "story.txt", "out.txt"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    TempDir dir;
    dir.write("story.txt", test::readFile(test::sourcePath("examples/sample-unicode.txt")));
    const RunResult r = test::runProgram(KVT_EXE, args, dir.path(),
                                         {"PATH=" + directoryOf(HLB_EXE) + ":" + test::currentPath()});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, "変換開始\nひらがなテキストファイルを作成しました\n");
    EXPECT_EQ(dir.read("out.txt"), expected);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"out.txt", "story.txt"}));  // no ZEPWA$$$
  }
}

// Switch L on standard input: NABCC read directly, and Unicode Braille through
// hlb with its page break kept; the paragraph before it is one line.
TEST_F(KvtThroughHlbTest, StandardInputJoined) {
  const std::string expected =
      test::sjis("ここは　こんにちは\r\n\r\nこん\r\n");  // the page break an empty line
  const std::string unicode = fixtures::unicodeBraille("[['") + "\n" +
                              fixtures::unicodeBraille("[0LRU") + "\n\f\n" +
                              fixtures::unicodeBraille("[0") + "\n";
  for (const std::string& input : {std::string("[['\r\n[0LRU\r\n\f\r\n[0\r\n"), unicode}) {
    const RunResult r = test::runProgram(KVT_EXE, {"-L", "-T", "-", "-"}, dir_.path(),
                                         {"PATH=" + directoryOf(HLB_EXE) + ":" + test::currentPath()},
                                         input);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, expected);
  }
}

TEST_F(KvtThroughHlbTest, EditorFiles) {
  const std::string expected = directly(kBookCells);
  EXPECT_NE(expected.find("\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD"),
            std::string::npos);  // こんにちは
  dir_.write("book.bet", fixtures::betFile(kBook));
  dir_.write("book.bes", fixtures::betFile(kBook));
  dir_.write("book.bse",
             fixtures::bseFile(
                 "", "", {"         #A", "  [0LRU", "T@W*0F", "", "         #B", "  [0LRU", ""}));
  // With L the page's paragraph is one line, and the page break ends it.
  const std::string joined = directly(kBookCells, {"-L"});
  EXPECT_NE(joined, expected);
  const std::pair<Args, const std::string&> runs[] = {
      {{"-T", "book.bet", "out.txt"}, expected},
      {{"-T", "book.bse", "out.txt"}, expected},
      {{"-B", "-T", "book.bes", "out.txt"}, expected},
      {{"-L", "-T", "book.bet", "out.txt"}, joined}};  // through ZEPWA$$$.BSE
  for (const auto& [args, output] : runs) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const RunResult r = kvt(args);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir_.read("out.txt"), output);
    EXPECT_FALSE(dir_.exists("ZEPWA$$$.BRL"));
    EXPECT_FALSE(dir_.exists("ZEPWA$$$.BSE"));
  }
}

TEST_F(KvtThroughHlbTest, AFileHlbRejectsIsNotFound) {
  dir_.write("bad.brl", "\xE2\xA3\xBF");  // dots 1-8
  const RunResult r = kvt({"-T", "bad.brl", "out.txt"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.err.find("hlb: bad.brl: 1 行目（バイト位置 0）: U+28FF は 7 の点か 8 の点を含みます"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("ファイルが見つかりません"), std::string::npos) << r.err;
}

// With switch N, S or Z kvt reads the file itself: hlb never runs.
TEST(KvtSwitchesTest, NSAndZNeverRunHlb) {
  TempDir bin;
  bin.write("hlb", test::readFile(test::sourcePath("tests/fake_hlb/hlb")));
  ASSERT_EQ(chmod(bin.file("hlb").c_str(), 0755), 0);
  const std::string path = "PATH=" + bin.path() + ":" + test::currentPath();
  for (const Args& args :
       {Args{"-N", "-T", "book.bse", "out.txt"}, Args{"-S", "book.bse", "out.txt"},
        Args{"-Z", "-T", "book.bse", "out.txt"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    TempDir dir;
    dir.write("book.bse", "[0LRU\r\n");
    const RunResult r = test::runProgram(KVT_EXE, args, dir.path(), {path});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_FALSE(dir.exists("hlb-calls.log"));
  }
  TempDir dir;  // the same file without a switch goes through the fake
  dir.write("book.bse", "[0LRU\r\n");
  const RunResult r = test::runProgram(KVT_EXE, {"-T", "book.bse", "out.txt"}, dir.path(), {path});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_TRUE(dir.exists("hlb-calls.log"));
}

// SIGINT while hlb runs: hlb finishes, then kvt stops with the abort message.
TEST(KvtSwitchesTest, InterruptDuringHlbAbortsAfterItReturns) {
  TempDir bin;
  bin.write("hlb", test::readFile(test::sourcePath("tests/fake_hlb/hlb")));
  ASSERT_EQ(chmod(bin.file("hlb").c_str(), 0755), 0);
  TempDir dir;
  dir.write("book.bse", "[0LRU\r\n");
  const RunResult r =
      test::runProgram(KVT_EXE, {"-T", "book.bse", "out.txt"}, dir.path(),
                       {"PATH=" + bin.path() + ":" + test::currentPath(), "FAKE_HLB_SIGNAL_PARENT=1"});
  EXPECT_EQ(r.exitStatus, 130);
  EXPECT_EQ(r.err, "処理を中断します\n");
  EXPECT_TRUE(dir.exists("hlb-calls.log"));  // hlb was not killed
  EXPECT_FALSE(dir.exists("out.txt"));
  // The run's temporary directory is gone with hlb's result in it.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"book.bse", "hlb-calls.log"}));
}

}  // namespace
}  // namespace kvt

// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end tests of kvt's command-line conventions: names that begin with
// "/" or "-", "--", "-" for standard input and output, long options, outputs
// that are devices or FIFOs, and runs that share a working directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace kvt {
namespace {

using test::RunResult;
using test::TempDir;
using Args = std::vector<std::string>;
using Files = std::vector<std::pair<std::string, std::string>>;  // name, bytes

const std::string kCells = "[0LRU\r\n";                                       // こんにちは
const std::string kText = "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\r\n";     // its line
const std::string kStart = "変換開始\n";
const std::string kHiraganaDone = "ひらがなテキストファイルを作成しました\n";
const std::string kDone = kStart + kHiraganaDone;
const std::string kBrailleCells = "⠪⠴⠇⠗⠥\r\n";  // kCells in Unicode Braille

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

std::string directoryOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// The real hlb first on PATH.
const std::string kHlbPath = "PATH=" + directoryOf(HLB_EXE) + ":" + test::currentPath();

// "$DIR" in an argument stands for the working directory's absolute path.
Args expand(Args args, const TempDir& dir) {
  for (std::string& arg : args) {
    if (const auto at = arg.find("$DIR"); at != std::string::npos) arg.replace(at, 4, dir.path());
  }
  return args;
}

void expectNoTemporaryDirectory(const TempDir& dir) {
  for (const std::string& name : dir.names()) {
    EXPECT_FALSE(name.starts_with("ZEPWA") && name != "ZEPWA$$$.BAK") << name;
  }
}

struct RunCase {
  const char* what;
  Files before;
  Args args;
  std::string stdinData;
  int exitStatus;
  std::string out;
  std::string err;
  Files after;  // files that then hold exactly these bytes
};

// clang-format off
const RunCase kRunCases[] = {
    // Names.
    {"an absolute output path", {{"in.brf", kCells}}, {"-T", "in.brf", "$DIR/sub/result"}, "",
     0, kDone, "", {{"sub/result.TXT", kText + "\x1A"}}},
    {"an input whose name begins with -", {{"-draft.brf", kCells}}, {"-T", "-draft.brf", "notes.txt"},
     "", 0, kDone, "", {{"notes.txt", kText + "\x1A"}}},
    {"-- before a name that reads as switches", {{"-tk", "[0LRU\r\n"}}, {"-S", "--", "-tk", "o.txt"},
     "", 0, kStart + kHiraganaDone, "", {{"o.txt", "[0LRU\r\n\x1A"}}},
    // Standard input and output: the text alone, the messages on standard error.
    {"standard input to standard output", {}, {"-T", "-", "-"}, kCells, 0, kText, kDone, {}},
    {"standard input, no output name", {}, {"-K", "-"}, kCells, 0, "\xBA\xDD\xC6\xC1\xCA\r\n",
     kStart + "半角カタカナファイルを作成しました\n", {}},
    {"standard input to a file", {}, {"-T", "-", "out.txt"}, kCells, 0, kDone, "",
     {{"out.txt", kText + "\x1A"}}},
    {"a file to standard output, echoed", {{"in.brf", kCells}}, {"-T", "-P", "in.brf", "-"}, "", 0,
     kText, kStart + "こんにちは\n" + kHiraganaDone, {}},
    {"print text through standard input", {}, {"-S", "-T", "-", "-"}, "abc\r\n", 0, "abc\r\n", kDone,
     {}},
    {"/dev/stdout is standard output", {{"in.brf", kCells}}, {"-T", "in.brf", "/dev/stdout"}, "", 0,
     kText, kDone, {}},
    {"switch B spools standard input for hlb", {}, {"-B", "-T", "-", "-"}, kCells, 0, kText, kDone,
     {}},
    // Standard input is looked at: Unicode Braille goes through hlb, as with
    // switch B; anything else is NABCC, read on past the bytes looked at. The
    // look ends inside a pattern here, and inside a line there.
    {"Unicode Braille on standard input", {}, {"-T", "-", "-"}, kBrailleCells, 0, kText, kDone, {}},
    {"Unicode Braille on standard input, longer than the look", {},
     {"-T", "-", "out.txt"}, repeated(kBrailleCells, 5000), 0, kDone, "",
     {{"out.txt", repeated(kText, 5000) + "\x1A"}}},
    {"NABCC on standard input, longer than the look", {}, {"-T", "-", "out.txt"},
     repeated(kCells, 10000), 0, kDone, "", {{"out.txt", repeated(kText, 10000) + "\x1A"}}},
    // Refusals: nothing is created.
    {"the batch-input document to standard output", {}, {"-", "-"}, kCells, 1, "",
     "\a一太郎一括入力ファイルは標準出力や装置に書けません\nkvt: -: -T か -K を指定してください\n", {}},
    {"the batch-input document to a device", {{"in.brf", kCells}}, {"in.brf", "/dev/null"}, "", 1, "",
     "\a一太郎一括入力ファイルは標準出力や装置に書けません\nkvt: /dev/null: -T か -K を指定してください\n",
     {}},
    {"an unknown long option", {{"in.brf", kCells}}, {"--output=x.txt", "in.brf"}, "", 1, "",
     "\aオプションが不適切です\nkvt: --output=x.txt: 知らないオプションです\n", {}},
    {"a long option that takes no value", {{"in.brf", kCells}}, {"-T", "--kanji=1", "in.brf"}, "",
     1, "", "\aオプションが不適切です\nkvt: --kanji=1: このオプションは値をとりません\n", {}},
    // UTF-8 text (switch U): hiragana text unless a switch or the name says otherwise.
    {"UTF-8 text", {{"in.brf", kCells}}, {"--utf8", "in.brf"}, "", 0, kDone, "",
     {{"in.TXT", "こんにちは\n"}}},
    {"UTF-8 half-width katakana", {{"in.brf", kCells}}, {"-UK", "in.brf"}, "", 0,
     kStart + "半角カタカナファイルを作成しました\n", "", {{"in.KAN", "ｺﾝﾆﾁﾊ\n"}}},
    {"UTF-8 text named .jxw by T", {{"in.brf", kCells}}, {"-UT", "in.brf", "out.jxw"}, "", 0, kDone,
     "", {{"out.jxw", "こんにちは\n"}}},
    {"UTF-8 and the batch-input document", {{"in.brf", kCells}}, {"-JU", "in.brf"}, "", 1, "",
     "\aオプションが不適切です\nkvt: -U: 一太郎一括入力ファイルは UTF-8 で書けません\n", {}},
    {"UTF-8 and a .JXW name", {{"in.brf", kCells}}, {"-U", "in.brf", "out.jxw"}, "", 1, "",
     "\aオプションが不適切です\nkvt: -U: 一太郎一括入力ファイルは UTF-8 で書けません\n", {}},
    {"a UTF-8 kana file", {{"k.txt", "\xEF\xBB\xBFう゛ゔヴ〜か\r\n"}}, {"-ZU", "k.txt", "-"}, "", 0,
     "ゔゔゔ￣か\n", kDone, {}},
    {"a kana file that is no UTF-8", {{"k.txt", "か\nあ\xFF\n"}}, {"-ZU", "k.txt", "-"}, "", 1,
     "か\n", kStart + "\aエラーが発生しました\nkvt: k.txt:2: 4 バイト目が UTF-8 ではありません\n", {}},
    {"a UTF-8 kana file beyond Shift-JIS", {{"k.txt", "か😀\n"}}, {"-ZU", "k.txt", "-"}, "", 1, "",
     kStart + "\aエラーが発生しました\nkvt: k.txt:1: 4 バイト目の文字はシフトJISにありません\n", {}},
    {"a UTF-8 print file", {{"p.txt", "〜😀é\r\n------\r\nx\x1A"
                                  "z"}}, {"-SU", "p.txt", "-"}, "", 0, "〜😀é\n\nx\n", kDone, {}},
    {"a value for --help", {}, {"--help=all"}, "", 1, "",
     "\aオプションが不適切です\nkvt: --help=all: このオプションは値をとりません\n", {}},
    {"--version", {}, {"--version", "in.brf"}, "", 0, "kvt 1.00A\n", "", {}},
    // Failures name what failed.
    {"a missing hlb", {{"in.brl", kCells}}, {"-T", "in.brl"}, "", 1, "",
     "\aファイルが見つかりません\nkvt: hlb: PATH に hlb が見つかりません\n", {}},
    {"a missing input", {}, {"-T", "missing.brf"}, "", 1, "",
     "\aファイルが見つかりません\nkvt: missing.brf: No such file or directory\n", {}},
    {"standard input that is the output file", {{"out.txt", kCells}}, {"-T", "-", "out.txt"}, "", 1,
     "", "\aエラーが発生しました\nkvt: out.txt: 入力ファイルと同じファイルです\n",
     {{"out.txt", kCells}}},
};
// clang-format on

TEST(CommandLineEndToEndTest, NamesStreamsAndOptions) {
  for (const RunCase& row : kRunCases) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    for (const auto& [name, bytes] : row.before) dir.write(name, bytes);
    const std::vector<std::string> before = dir.names();
    // hlb is the real one, except where it is to be missing.
    const std::string path = std::string(row.what) == "a missing hlb" ? "PATH=/nonexistent" : kHlbPath;
    RunResult r;
    if (std::string(row.what) == "standard input that is the output file") {
      // Standard input read from the output file itself.
      r = test::runProgram("/bin/sh", {"-c", "exec \"$0\" \"$@\" < out.txt", KVT_EXE, "-T", "-",
                                       "out.txt"},
                           dir.path());
    } else {
      r = test::runProgram(KVT_EXE, expand(row.args, dir), dir.path(), {path}, row.stdinData);
    }
    EXPECT_EQ(r.exitStatus, row.exitStatus);
    EXPECT_EQ(r.out, row.out);
    EXPECT_EQ(r.err, row.err);
    for (const auto& [name, bytes] : row.after) {
      ASSERT_TRUE(dir.exists(name)) << name;
      EXPECT_EQ(dir.read(name), bytes) << name;
    }
    if (row.exitStatus != 0 || row.after.empty()) {
      std::vector<std::string> names = dir.names();
      EXPECT_EQ(names, before);  // nothing created
    }
  }
}

// A terminal on standard input: kvt says on standard error that it reads it,
// then takes what is typed up to Ctrl-D, NABCC or Unicode Braille.
TEST(CommandLineEndToEndTest, TerminalOnStandardInput) {
  for (const std::string typed : {"[0LRU\n", "⠪⠴⠇⠗⠥\n"}) {
    SCOPED_TRACE(typed);
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const std::string name = ptsname(terminal);
    // Held open here, so that what is typed waits in the terminal for kvt.
    const int held = open(name.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    TempDir dir;
    test::Process kvt("/bin/sh",
                      {"-c", "exec \"$0\" \"$@\" < \"$TERMINAL\"", KVT_EXE, "-T", "-", "out.txt"},
                      dir.path(), {kHlbPath, "TERMINAL=" + name});
    const std::string keys = typed + "\x04";  // Ctrl-D at the start of a line ends the input
    EXPECT_EQ(write(terminal, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    const RunResult r = kvt.wait(30);
    close(held);
    close(terminal);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "標準入力から読み込みます（終わりは Ctrl-D）\n");
    EXPECT_EQ(r.out, kDone);
    EXPECT_EQ(dir.read("out.txt"), kText + "\x1A");
  }
}

// A FIFO is written as named, without an added extension or the 0x1A byte; one
// FIFO cannot be both ends of a run.
TEST(CommandLineEndToEndTest, FifoOutput) {
  TempDir dir;
  dir.write("in.brf", kCells);
  ASSERT_EQ(mkfifo(dir.file("out.fifo").c_str(), 0600), 0);
  test::Process kvt(KVT_EXE, {"-T", "in.brf", "out.fifo"}, dir.path());
  const int fifo = open(dir.file("out.fifo").c_str(), O_RDONLY);
  ASSERT_GE(fifo, 0);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fifo, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(fifo);
  const RunResult r = kvt.wait(30);
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(text, kText);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"in.brf", "out.fifo"}));

  const RunResult same = test::runProgram(KVT_EXE, {"-T", "out.fifo", "out.fifo"}, dir.path());
  EXPECT_EQ(same.exitStatus, 1);
  EXPECT_EQ(same.err,
            "\a入力と出力に同じ装置が指定されています\nkvt: out.fifo: 入力ファイルと同じファイルです\n");
}

// Standard output that is closed, or a pipe whose reader has gone: a failure
// with its message, not a silent end.
TEST(CommandLineEndToEndTest, StandardOutputThatCannotBeWritten) {
  TempDir dir;
  std::string lines;
  for (int i = 0; i < 100000; ++i) lines += kCells;
  dir.write("in.brf", lines);
  const RunResult closed = test::runProgram(
      "/bin/sh", {"-c", "exec \"$0\" \"$@\" >&-", KVT_EXE, "-T", "in.brf", "-"}, dir.path());
  EXPECT_EQ(closed.exitStatus, 1);
  EXPECT_EQ(closed.err, kStart + "\aエラーが発生しました\nkvt: -: Bad file descriptor\n");
  const RunResult broken = test::runProgram(
      "/bin/bash",
      {"-c", "\"$0\" \"$@\" | head -c 1 >/dev/null; echo \"${PIPESTATUS[0]}\"", KVT_EXE, "-T",
       "in.brf", "-"},
      dir.path());
  EXPECT_EQ(broken.out, "1\n");
  EXPECT_NE(broken.err.find("kvt: -: Broken pipe\n"), std::string::npos) << broken.err;
  expectNoTemporaryDirectory(dir);
}

// Two runs that pre-convert in one directory at the same time: each reads its
// own hlb result, and neither touches the other's files or the user's.
TEST(CommandLineEndToEndTest, ConcurrentPreConvertedRunsInOneDirectory) {
  TempDir bin;
  // The real hlb, which then waits, so that both runs hold their files at once.
  bin.write("hlb", "#!/bin/sh\n\"$REAL_HLB\" \"$@\"; status=$?; sleep 0.5; exit $status\n");
  ASSERT_EQ(chmod(bin.file("hlb").c_str(), 0755), 0);
  const std::vector<std::string> env = {"PATH=" + bin.path() + ":" + test::currentPath(),
                                        std::string("REAL_HLB=") + HLB_EXE};
  TempDir dir;
  dir.write("a.brl", "[0\r\n");   // こん
  dir.write("b.brl", "LRU\r\n");  // にちは
  dir.write("ZEPWA$$$.BAK", "mine");
  dir.write("ZEPWA$$$.BRL", "mine too");
  test::Process a(KVT_EXE, {"-T", "-L", "a.brl", "a.txt"}, dir.path(), env);
  test::Process b(KVT_EXE, {"-T", "b.brl", "b.txt"}, dir.path(), env);
  const RunResult ra = a.wait(30);
  const RunResult rb = b.wait(30);
  EXPECT_EQ(ra.exitStatus, 0) << ra.err;
  EXPECT_EQ(rb.exitStatus, 0) << rb.err;
  EXPECT_EQ(dir.read("a.txt"), "\x82\xB1\x82\xF1\r\n\x1A");
  EXPECT_EQ(dir.read("b.txt"), "\x82\xC9\x82\xBF\x82\xCD\r\n\x1A");
  EXPECT_EQ(dir.read("ZEPWA$$$.BAK"), "mine");
  EXPECT_EQ(dir.read("ZEPWA$$$.BRL"), "mine too");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"ZEPWA$$$.BAK", "ZEPWA$$$.BRL", "a.brl",
                                                   "a.txt", "b.brl", "b.txt"}));
}

}  // namespace
}  // namespace kvt

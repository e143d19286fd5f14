// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end tests of switch M, kanji-kana print: kvt with libkkc (and Mozc,
// run as the user nobody when the tests run as root) on Braille whose
// conversion is stable, and the command lines that are refused.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "kanji/kkc_module_abi.h"

namespace kvt {
namespace {

using test::RunResult;
using test::TempDir;
using Args = std::vector<std::string>;

// これは弱い依存を宣言します。 then しかしこれは失敗しがちです。, each a
// paragraph of its own, and the second broken over two Braille lines.
const std::string kBraille =
    "  [G' >'B B\"W09 ]0\"$0 \\Z?4\r\n  \\*\\ [G' \\1,UB\r\n\\\"*R\"Q?4\r\n";
const std::string kPrint =
    "　これは弱い依存を宣言します。\n　しかしこれは失敗しがちです。\n";

TEST(KanjiE2eTest, LibkkcToUtf8AndShiftJis) {
  TempDir dir;
  dir.write("in.brf", kBraille);
  RunResult r = test::runProgram(KVT_EXE, {"-MU", "--engine=kkc", "in.brf", "-"}, dir.path());
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, kPrint);
  // Shift-JIS by default, in a .TXT file; the long form is the same switch.
  r = test::runProgram(KVT_EXE, {"--kanji", "--engine=kkc", "in.brf"}, dir.path());
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(dir.read("in.TXT"),
            "\x81\x40\x82\xB1\x82\xEA\x82\xCD\x8E\xE3\x82\xA2\x88\xCB\x91\xB6\x82\xF0\x90\xE9"
            "\x8C\xBE\x82\xB5\x82\xDC\x82\xB7\x81\x42\r\n\x81\x40\x82\xB5\x82\xA9\x82\xB5\x82"
            "\xB1\x82\xEA\x82\xCD\x8E\xB8\x94\x73\x82\xB5\x82\xAA\x82\xBF\x82\xC5\x82\xB7\x81"
            "\x42\r\n\x1A");
  // Without --engine, as root: libkkc, with the reason on standard error.
  if (geteuid() == 0) {
    r = test::runProgram(KVT_EXE, {"-MU", "in.brf", "-"}, dir.path());
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, kPrint);
    EXPECT_NE(r.err.find("kvt: Mozc cannot be used (the Mozc server does not run as root)"),
              std::string::npos)
        << r.err;
    // Named, Mozc must start: a failure before the output is made.
    r = test::runProgram(KVT_EXE, {"-M", "--engine=mozc", "in.brf", "out.txt"}, dir.path());
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "\aエラーが発生しました\nkvt: Mozc: the Mozc server does not run as root\n");
    EXPECT_FALSE(dir.exists("out.txt"));
  }
  // Nothing of the run's own is left.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"in.TXT", "in.brf"}));
}

// KVT-D.TBL is read for switch M alone: a damaged one stops a run with M,
// naming its line, before anything is created, and is never looked at
// without M.
TEST(KanjiE2eTest, TheUserDictionaryIsReadWithSwitchMOnly) {
  TempDir dir;
  dir.write("in.brf", kBraille);
  dir.write("KVT-D.TBL", "# 名\r\nよわい\r\n");
  RunResult r = test::runProgram(KVT_EXE, {"-MU", "--engine=kkc", "in.brf", "out.txt"}, dir.path());
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err, "\aエラーが発生しました\nkvt: KVT-D.TBL:2: 読みの後に表記がありません\n");
  EXPECT_FALSE(dir.exists("out.txt"));
  r = test::runProgram(KVT_EXE, {"-TU", "in.brf", "-"}, dir.path());
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "　　これは　よわい　いぞんを　せんげん　します。");
}

// A pair applies to a whole Braille word, whatever the engine would have
// made of it; a reading may be the kana as the Braille spells them (コレワ,
// for これは) and in any kana form. A word that only begins with a reading
// (しっぱい, for しっ) is the engine's.
TEST(KanjiE2eTest, TheUserDictionaryWritesItsWords) {
  TempDir dir;
  dir.write("in.brf", kBraille);
  dir.write("KVT-D.TBL", "\xEF\xBB\xBFよわい\t余和井\r\nコレワ　是\r\nしっ 失\r\n");
  const RunResult r = test::runProgram(KVT_EXE, {"-MU", "--engine=kkc", "in.brf", "-"}, dir.path());
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  const std::size_t second = r.out.find("\n");
  ASSERT_NE(second, std::string::npos) << r.out;
  const std::string first = r.out.substr(0, second);
  EXPECT_TRUE(first.starts_with("　是余和井")) << r.out;
  EXPECT_EQ(first.find("弱"), std::string::npos) << r.out;
  const std::string rest = r.out.substr(second);
  EXPECT_NE(rest.find("是"), std::string::npos) << r.out;
  EXPECT_NE(rest.find("失敗"), std::string::npos) << r.out;
}

struct Refusal {
  Args args;
  std::string detail;  // the line under the message
};

TEST(KanjiE2eTest, Refusals) {
  const Refusal refusals[] = {
      {{"-MJ", "in.brf"}, "kvt: -M: -M は -J、-K、.JXW、.KAN と併用できません"},
      {{"-MK", "in.brf"}, "kvt: -M: -M は -J、-K、.JXW、.KAN と併用できません"},
      {{"-M", "in.brf", "out.jxw"}, "kvt: -M: -M は -J、-K、.JXW、.KAN と併用できません"},
      {{"-M", "in.brf", "out.KAN"}, "kvt: -M: -M は -J、-K、.JXW、.KAN と併用できません"},
      {{"-MS", "in.brf"}, "kvt: -M: -M は -S と併用できません"},
      {{"--engine=kkc", "in.brf"}, "kvt: --engine: --engine は -M と共に指定してください"},
      {{"-M", "--engine=atok", "in.brf"}, "kvt: --engine=atok: エンジンは mozc か kkc です"},
  };
  for (const Refusal& refusal : refusals) {
    TempDir dir;
    dir.write("in.brf", kBraille);
    const RunResult r = test::runProgram(KVT_EXE, refusal.args, dir.path());
    EXPECT_EQ(r.exitStatus, 1) << refusal.args[0];
    EXPECT_EQ(r.err, "\aオプションが不適切です\n" + refusal.detail + "\n") << refusal.args[0];
    EXPECT_EQ(dir.names(), std::vector<std::string>{"in.brf"}) << refusal.args[0];
  }
}

// Mozc as an ordinary user: as root, kvt runs as nobody from a copy in a
// folder of its own, working in a home that nobody owns.
TEST(KanjiE2eTest, Mozc) {
  const bool root = geteuid() == 0;
  const std::string setpriv = test::onPath("setpriv");
  if (test::onPath("mozc_emacs_helper").empty() || (root && setpriv.empty())) {
    GTEST_SKIP() << "mozc_emacs_helper (emacs-mozc-bin) or setpriv is not installed";
  }
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string program = dir.file("kvt");
  // with the libkkc module, which kvt finds beside it
  test::copyProgram(KVT_EXE, program, {KVT_KKC_MODULE_FILE});
  const std::string home = dir.file("home");
  ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
  test::writeFile(home + "/in.brf", kBraille);
  if (root) {
    ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown((home + "/in.brf").c_str(), 65534, 65534), 0);
  }
  const Args kvt = {program, "-MU", "--engine=mozc", "in.brf", "-"};
  Args args = kvt;
  std::string exe = program;
  if (root) {
    exe = setpriv;
    args = {"--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    args.insert(args.end(), kvt.begin(), kvt.end());
  } else {
    args.erase(args.begin());
  }
  const RunResult r = test::runProgram(exe, args, home, {"HOME=" + home, "TMPDIR=" + home});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, kPrint);
  // No server is left, nor the run's temporary directory with Mozc's home.
  EXPECT_EQ(test::processesWithHomeIn(home), std::vector<std::string>{});
  std::vector<std::string> inHome;
  for (const auto& entry : std::filesystem::directory_iterator(home)) {
    inHome.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(inHome, std::vector<std::string>{"in.brf"});
}

}  // namespace
}  // namespace kvt

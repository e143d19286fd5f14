// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/input_kind.h"
#include "driver/pre_conversion.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "text/kvt_error.h"

namespace kvt {
namespace {

using test::ScopedChdir;
using test::TempDir;

struct Case {
  const char* input;
  const char* expected;
};

TEST(UnicodeBrailleTextTest, Rules) {
  const std::string a = "\xE2\xA0\x81";  // ⠁
  const std::string b = "\xE2\xA0\x83";  // ⠃
  const std::string blank = "\xE2\xA0\x80";
  const std::string bom = "\xEF\xBB\xBF";
  struct Row {
    std::string head;
    bool whole;
    bool braille;
  };
  const Row rows[] = {
      {a, true, true},
      {"  " + a + b + "\r\n" + blank + "\n\f" + "\xE2\xA0\xBF\r", true, true},
      {bom + a + "\r\n", true, true},
      {"", true, false},
      {bom, true, false},
      {" \r\n\f", true, false},             // no pattern at all
      {a + "A", true, false},                // a NABCC cell
      {a + "\t", true, false},               // other control bytes
      {a + "\x1A", true, false},
      {a + "\xE2\xA3\xBF", true, false},     // dots 7 and 8
      {a + "\xE2\xA1\x80", true, false},
      {a + bom, true, false},                // a byte-order mark after the start
      {a + "\xE3\x81\x82", true, false},     // あ in UTF-8
      {"\x82\xA0", true, false},             // あ in Shift-JIS
      {a + "\xE2\xA0", true, false},          // cut short at the end of the file
      {a + "\xE2\xA0", false, true},          // ... or only where the look ended
      {a + "\xE2", false, true},
      {"\xE2\xA0", false, false},
      {a + "\xE2\xA1", false, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(isUnicodeBrailleText(row.head, row.whole), row.braille)
        << ::testing::PrintToString(row.head) << (row.whole ? " whole" : " cut");
  }
}

// A working directory with the fake hlb first on PATH, restored afterwards.
class PrepareInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    oldPath_ = path != nullptr ? path : "";
    bin_.write("hlb", test::readFile(test::sourcePath("tests/fake_hlb/hlb")));
    ASSERT_EQ(chmod(bin_.file("hlb").c_str(), 0755), 0);
    usePath(bin_.path() + ":" + oldPath_);
  }
  void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }

  static void usePath(const std::string& path) { setenv("PATH", path.c_str(), 1); }

  // Runs prepareInput in the working directory on `fileName`.
  void prepare(const std::string& fileName, InputKind kind, bool joinLines = false) {
    state_ = RunState();
    state_.inputFileName = fileName;
    state_.userInputFileName = fileName;
    settings_ = Switches();
    settings_.inputKind = kind;
    settings_.joinLines = joinLines;
    ScopedChdir here(work_.path());
    prepareInput(state_, settings_, [this] { ++abortChecks_; }, sameName);
  }

  // The temporary files in the working directory, under their own names.
  static std::string sameName(const char* name) { return name; }

  // The fake's calls, one line each; empty when it never ran.
  std::string calls() const {
    return work_.exists("hlb-calls.log") ? work_.read("hlb-calls.log") : "";
  }

  static std::string call(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args) line += "[" + a + "] ";
    return line + "stdout=/dev/null sigint=default\n";
  }

  TempDir bin_;
  TempDir work_;
  std::string oldPath_;
  RunState state_;
  Switches settings_;
  int abortChecks_ = 0;
};

TEST_F(PrepareInputTest, ExtensionDecidesTheKind) {
  struct Row {
    const char* name;
    InputKind kindAfter;
    bool converted;
  };
  const Row rows[] = {
      {"sample.brf", InputKind::Nabcc, false},
      {"SAMPLE.BRF", InputKind::Nabcc, false},
      {"my.dir/sample.brf", InputKind::Nabcc, false},  // the directory's dot does not count
      {"a:sample.Brf", InputKind::Nabcc, false},
      {"sample.txt", InputKind::Auto, false},
      {"noextension", InputKind::Auto, false},
      {"dir.bse/name", InputKind::Auto, false},
      {".bse", InputKind::Auto, false},  // a dot at the name's first byte is no extension
      {"sample.brf.txt", InputKind::Auto, false},
      {"sample.bls", InputKind::Auto, true},
      {"sample.ble", InputKind::Auto, true},
      {"sample.bet", InputKind::Auto, true},
      {"sample.nab", InputKind::Auto, true},
      {"sample.bse", InputKind::Auto, true},
      {"sample.dbr", InputKind::Auto, true},
      {"sample.kan", InputKind::Auto, true},
      {"sample.brl", InputKind::Auto, true},
      {"sample.80", InputKind::Auto, true},
      {"Story.Bet", InputKind::Auto, true},
      {"a.b", InputKind::Auto, true},  // any piece of the list that starts at a dot
      {"x.bl", InputKind::Auto, true},
      {"y.8", InputKind::Auto, true},
      {"z.bls.ble", InputKind::Auto, true},
      {"../in/sample.bse", InputKind::Auto, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::remove(work_.file("hlb-calls.log").c_str());
    abortChecks_ = 0;
    prepare(row.name, InputKind::Auto);
    EXPECT_EQ(settings_.inputKind, row.kindAfter);
    if (row.converted) {
      EXPECT_EQ(calls(), call({row.name, "ZEPWA$$$.BRL", "/T"}));
      EXPECT_EQ(state_.inputFileName, "ZEPWA$$$.BRL");
      EXPECT_TRUE(state_.preConverted);
      EXPECT_EQ(abortChecks_, 1);
    } else {
      EXPECT_EQ(calls(), "");
      EXPECT_EQ(state_.inputFileName, row.name);
      EXPECT_FALSE(state_.preConverted);
      EXPECT_EQ(abortChecks_, 0);
    }
  }
}

// A file that would be copied as print is translated as Braille when it is
// Unicode Braille; what it holds decides, as far as the first 64 KiB tell.
TEST_F(PrepareInputTest, UnicodeBrailleIsConvertedWhateverTheName) {
  const std::string braille = "\xE2\xA0\x81\xE2\xA0\x83\r\n";  // ⠁⠃
  std::string longBraille;
  while (longBraille.size() < kUnicodeBrailleTestBytes + 10) longBraille += "\xE2\xA0\x81 ";
  struct Row {
    const char* name;
    std::string content;
    InputKind kind;
    bool converted;
  };
  const Row rows[] = {
      {"story.txt", braille, InputKind::Auto, true},
      {"story", "\xEF\xBB\xBF" + braille, InputKind::Auto, true},
      {"long.txt", longBraille, InputKind::Auto, true},  // a pattern cut at 64 KiB
      {"after.txt", std::string(kUnicodeBrailleTestBytes, ' ') + braille, InputKind::Auto, false},
      {"mixed.txt", braille + "abc\r\n", InputKind::Auto, false},
      {"print.txt", "abc\r\n", InputKind::Auto, false},
      {"story.txt", braille, InputKind::Print, false},  // S
      {"story.txt", braille, InputKind::Nabcc, false},  // N or Z
      {"story.brf", braille, InputKind::Auto, false},   // read as NABCC
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::remove(work_.file("hlb-calls.log").c_str());
    work_.write(row.name, row.content);
    prepare(row.name, row.kind);
    if (row.converted) {
      EXPECT_EQ(calls(), call({row.name, "ZEPWA$$$.BRL", "/T"}));
      EXPECT_TRUE(state_.preConverted);
    } else {
      EXPECT_EQ(calls(), "");
      EXPECT_FALSE(state_.preConverted);
    }
  }
}

// A FIFO is not looked into: its bytes would be gone, and it may not have any yet.
TEST_F(PrepareInputTest, AFifoIsNotLookedInto) {
  ASSERT_EQ(mkfifo(work_.file("story.txt").c_str(), 0600), 0);
  prepare("story.txt", InputKind::Auto);
  EXPECT_EQ(calls(), "");
  EXPECT_FALSE(state_.preConverted);
}

TEST_F(PrepareInputTest, SwitchBConvertsAnyName) {
  prepare("sample.brf", InputKind::Convert);
  EXPECT_EQ(settings_.inputKind, InputKind::Convert);
  EXPECT_EQ(calls(), call({"sample.brf", "ZEPWA$$$.BRL", "/T"}));
  EXPECT_EQ(state_.inputFileName, "ZEPWA$$$.BRL");
}

TEST_F(PrepareInputTest, SwitchLRunsTwice) {
  prepare("sample.bse", InputKind::Auto, /*joinLines=*/true);
  EXPECT_EQ(calls(),
            call({"sample.bse", "ZEPWA$$$.BSE"}) + call({"ZEPWA$$$.BSE", "ZEPWA$$$.BRL", "/T"}));
  EXPECT_EQ(state_.inputFileName, "ZEPWA$$$.BRL");
  EXPECT_TRUE(state_.preConverted);
  EXPECT_EQ(abortChecks_, 2);
}

TEST_F(PrepareInputTest, SwitchesNSAndZNeverRunHlb) {
  prepare("sample.bse", InputKind::Nabcc);  // N, and Z (which sets Nabcc too)
  EXPECT_EQ(settings_.inputKind, InputKind::Nabcc);
  prepare("sample.bse", InputKind::Print);  // S
  EXPECT_EQ(settings_.inputKind, InputKind::Print);
  EXPECT_EQ(calls(), "");
  EXPECT_EQ(state_.inputFileName, "sample.bse");
}

// The name is one argument, whatever it holds: no shell ever sees it.
TEST_F(PrepareInputTest, NameIsPassedUnchanged) {
  const std::string name = "my book $(touch pwned) ;x.bse";
  prepare(name, InputKind::Auto);
  EXPECT_EQ(calls(), call({name, "ZEPWA$$$.BRL", "/T"}));
  EXPECT_FALSE(work_.exists("pwned"));
}

TEST_F(PrepareInputTest, AnAbortAfterTheFirstRunStopsBeforeTheSecond) {
  state_.inputFileName = "sample.bse";
  settings_.inputKind = InputKind::Auto;
  settings_.joinLines = true;
  ScopedChdir here(work_.path());
  EXPECT_THROW(
      prepareInput(state_, settings_, [] { throw KvtError(Fault::General, "aborted"); }, sameName),
      KvtError);
  EXPECT_EQ(calls(), call({"sample.bse", "ZEPWA$$$.BSE"}));
}

// SIGINT during the run only sets kvt's flag: the wait goes on until hlb ends.
TEST_F(PrepareInputTest, WaitSurvivesAnInterruptingSignal) {
  static volatile sig_atomic_t interrupted = 0;
  struct sigaction action = {};
  action.sa_handler = [](int) { interrupted = 1; };
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: waitpid sees EINTR
  struct sigaction previous = {};
  ASSERT_EQ(sigaction(SIGINT, &action, &previous), 0);
  setenv("FAKE_HLB_SIGNAL_PARENT", "1", 1);
  prepare("sample.bse", InputKind::Auto);
  unsetenv("FAKE_HLB_SIGNAL_PARENT");
  sigaction(SIGINT, &previous, nullptr);
  EXPECT_EQ(interrupted, 1);
  EXPECT_EQ(calls(), call({"sample.bse", "ZEPWA$$$.BRL", "/T"}));  // hlb had finished
  EXPECT_EQ(abortChecks_, 1);
}

TEST_F(PrepareInputTest, ChildGetsTheDefaultSigintAction) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous = {};
  ASSERT_EQ(sigaction(SIGINT, &ignore, &previous), 0);
  prepare("sample.bse", InputKind::Auto);
  sigaction(SIGINT, &previous, nullptr);
  EXPECT_EQ(calls(), call({"sample.bse", "ZEPWA$$$.BRL", "/T"}));
}

// hlb's failures are "file not found": a missing hlb concerns hlb, one that
// wrote no result concerns the input.
TEST_F(PrepareInputTest, MissingHlbOrNoResultIsFileNotFound) {
  TempDir empty;
  TempDir broken;
  broken.write("hlb", test::readFile(test::sourcePath("tests/fake_hlb/hlb_broken")));
  ASSERT_EQ(chmod(broken.file("hlb").c_str(), 0755), 0);
  setenv("FAKE_HLB_FAULT", "silent", 1);
  const struct {
    std::string path;
    const char* subject;
  } rows[] = {{empty.path(), "hlb"}, {broken.path(), "sample.bse"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.subject);
    usePath(row.path);
    try {
      prepare("sample.bse", InputKind::Auto);
      ADD_FAILURE() << "no error";
    } catch (const KvtError& e) {
      EXPECT_EQ(e.fault(), Fault::FileNotFound);
      EXPECT_EQ(e.subject(), row.subject);
      EXPECT_FALSE(e.cause().empty());
    }
  }
  unsetenv("FAKE_HLB_FAULT");
}

TEST_F(PrepareInputTest, AnHlbThatCannotBeStartedIsAnError) {
  TempDir broken;
  broken.write("hlb", "not a program");
  ASSERT_EQ(chmod(broken.file("hlb").c_str(), 0644), 0);
  usePath(broken.path());
  try {
    prepare("sample.bse", InputKind::Auto);
    ADD_FAILURE() << "no error";
  } catch (const KvtError& e) {
    EXPECT_EQ(e.fault(), Fault::General);
  }
}

}  // namespace
}  // namespace kvt

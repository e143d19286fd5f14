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
    settings_ = ConversionSettings();
    settings_.inputKind = kind;
    settings_.joinLines = joinLines;
    ScopedChdir here(work_.path());
    prepareInput(state_, settings_, [this] { ++abortChecks_; });
  }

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
  ConversionSettings settings_;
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
      EXPECT_EQ(state_.fileState, kFileStatePreConverted);
      EXPECT_EQ(abortChecks_, 1);
    } else {
      EXPECT_EQ(calls(), "");
      EXPECT_EQ(state_.inputFileName, row.name);
      EXPECT_EQ(state_.fileState, kFileStateNone);
      EXPECT_EQ(abortChecks_, 0);
    }
  }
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
  EXPECT_EQ(state_.fileState, kFileStatePreConverted);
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
  EXPECT_THROW(prepareInput(state_, settings_, [] { throw KvtError(Fault::General, "aborted"); }),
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

// A missing hlb is no failure here; a stale output of an earlier run is removed
// first, so that kvt's open of "ZEPWA$$$.BRL" then fails.
TEST_F(PrepareInputTest, MissingHlbLeavesNoOutput) {
  TempDir empty;
  usePath(empty.path());
  work_.write("ZEPWA$$$.BRL", "OLD\r\n");
  prepare("sample.bse", InputKind::Auto);
  EXPECT_EQ(state_.inputFileName, "ZEPWA$$$.BRL");
  EXPECT_EQ(state_.fileState, kFileStatePreConverted);
  EXPECT_FALSE(work_.exists("ZEPWA$$$.BRL"));
}

TEST_F(PrepareInputTest, TheUsersOwnTemporaryNamedFileIsNotRemoved) {
  TempDir empty;
  usePath(empty.path());
  work_.write("ZEPWA$$$.BRL", "MINE\r\n");
  prepare("ZEPWA$$$.BRL", InputKind::Auto);
  EXPECT_EQ(work_.read("ZEPWA$$$.BRL"), "MINE\r\n");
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

TEST(DeleteTemporaryFilesTest, DeletesOnlyTheTemporaryFiles) {
  TempDir work;
  const char* deleted[] = {"ZEPWA$$$.BRL", "ZEPWA$$$.BSE", "ZEPWA$$$.B", "ZEPWA$$$.BXY"};
  const char* kept[] = {"ZEPWA$$$.TXT", "zepwa$$$.brl", "XZEPWA$$$.BRL", "ZEPWA$$.BRL",
                        "sample.brf"};
  for (const char* name : deleted) work.write(name, "x");
  for (const char* name : kept) work.write(name, "x");
  ASSERT_EQ(mkdir(work.file("ZEPWA$$$.BDIR").c_str(), 0755), 0);
  {
    ScopedChdir here(work.path());
    deleteTemporaryFiles();
  }
  for (const char* name : deleted) EXPECT_FALSE(work.exists(name)) << name;
  for (const char* name : kept) EXPECT_TRUE(work.exists(name)) << name;
  EXPECT_TRUE(work.exists("ZEPWA$$$.BDIR"));
}

}  // namespace
}  // namespace kvt

// SPDX-License-Identifier: GPL-3.0-or-later
// The Mozc engine's tests. The server does not run as root, so when the tests
// run as root (as CI does), MozcEngineAsUser runs the MozcEngineTest suite
// again as the user nobody, from a copy of this test program; as an ordinary
// user, that suite runs directly. With CI=true, a missing Mozc fails them.
#include "kanji/mozc_engine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "kanji/engine_choice.h"
#include "kanji/kkc_module_abi.h"

namespace kvt {
namespace {

bool onCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

// The processes whose home lies in `dir`, and the children of this process.
std::vector<std::string> leftOver(const std::string& dir) {
  std::vector<std::string> found;
  for (const std::string& pid : test::processesWithHomeIn(dir)) found.push_back(pid + " (its home)");
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream status(entry.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line == "PPid:\t" + std::to_string(getpid())) found.push_back(pid + " (a child)");
    }
  }
  return found;
}

TEST(MozcReplies, ReadsThePreeditOfAConversion) {
  // The helper's answer to the space key after "きょうはいいてんきですね",
  // shortened: only two candidates of the focused segment are left.
  const std::string answer =
      R"x(((emacs-event-id . 3)(emacs-session-id . 1)(output . ((id . "5294240511526265183"))x"
      R"x((mode . hiragana)(consumed . t)(preedit . ((cursor . 10)(segment ((annotation . highlight))x"
      R"x((value . "今日は")(value-length . 3)(key . "きょうは")))x"
      R"x(((annotation . underline)(value . "いい天気ですね")(value-length . 7)(key . "いいてんきですね")))(highlighted-position . 0))))x"
      R"x((status . ((activated . t)(mode . hiragana)(comeback-mode . hiragana))))x"
      R"x((all-candidate-words . ((focused-index . 0)(candidates )x"
      R"x(((id . 0)(index . 0)(key . "きょう")(value . "今日は")(num-segments-in-candidate . 1)))x"
      R"x(((id . 1)(index . 1)(key . "きょう")(value . "きょうは"))x"
      R"x((annotation . ((description . "ひらがな")))(num-segments-in-candidate . 1))))x"
      R"x((category . conversion)))(removed-candidate-words-for-debug . ())))))x";
  mozc::Expression parsed;
  ASSERT_TRUE(mozc::parse(answer, parsed));
  EXPECT_EQ(mozc::preeditOf(parsed), "今日はいい天気ですね");

  // Strings keep what their escapes stand for; an answer without a preedit
  // (after the escape key) has no print.
  ASSERT_TRUE(mozc::parse(R"x(((output . ((preedit . ((segment ((value . "a\"b\\c")))))))))x", parsed));
  EXPECT_EQ(mozc::preeditOf(parsed), "a\"b\\c");
  ASSERT_TRUE(mozc::parse("((emacs-event-id . 4)(output . ((mode . hiragana))))", parsed));
  EXPECT_EQ(mozc::preeditOf(parsed), "");
}

TEST(MozcReplies, RefusesWhatIsNotOneExpression) {
  mozc::Expression parsed;
  EXPECT_FALSE(mozc::parse("((value . \"open)", parsed));
  EXPECT_FALSE(mozc::parse("((a . b)", parsed));
  EXPECT_FALSE(mozc::parse("(a) (b)", parsed));
  EXPECT_FALSE(mozc::parse(")", parsed));
  EXPECT_FALSE(mozc::parse("", parsed));
  EXPECT_EQ(mozc::quote("a\"b\\c"), R"("a\"b\\c")");
}

TEST(MozcEngineChoice, NamesTheHelperThatIsMissing) {
  test::TempDir dir;
  const MozcOptions missing{"no-such-mozc-helper"};
  try {
    makeMozcEngine(dir.path(), missing);
    FAIL() << "no error";
  } catch (const KanaKanjiError& e) {
    EXPECT_EQ(e.subject(), "Mozc");
    EXPECT_NE(e.reason().find("emacs-mozc-bin"), std::string::npos) << e.reason();
  }
  // Without a choice, libkkc converts, and the note says why.
  const EngineChoice choice = chooseEngine("", dir.path(), missing);
  ASSERT_NE(choice.engine, nullptr);
  EXPECT_EQ(choice.engine->name(), "libkkc");
  EXPECT_NE(choice.note.find("emacs-mozc-bin"), std::string::npos) << choice.note;
  EXPECT_EQ(choice.note.find('\n'), std::string::npos);
  EXPECT_THROW(chooseEngine("mozc", dir.path(), missing), KanaKanjiError);
  EXPECT_EQ(chooseEngine("kkc", dir.path(), missing).engine->name(), "libkkc");
  EXPECT_THROW(chooseEngine("atok", dir.path()), KanaKanjiError);
  EXPECT_TRUE(dir.names().empty());
}

TEST(MozcEngineChoice, IsLibkkcForRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "not root";
  if (test::onPath("mozc_emacs_helper").empty()) {
    if (onCi()) FAIL() << "mozc_emacs_helper is not installed (emacs-mozc-bin)";
    GTEST_SKIP() << "mozc_emacs_helper is not installed (emacs-mozc-bin)";
  }
  test::TempDir dir;
  try {
    makeMozcEngine(dir.path());
    FAIL() << "no error";
  } catch (const KanaKanjiError& e) {
    EXPECT_NE(e.reason().find("root"), std::string::npos) << e.reason();
  }
  const EngineChoice choice = chooseEngine("", dir.path());
  EXPECT_EQ(choice.engine->name(), "libkkc");
  EXPECT_NE(choice.note.find("root"), std::string::npos) << choice.note;
  EXPECT_THROW(chooseEngine("mozc", dir.path()), KanaKanjiError);
  EXPECT_TRUE(dir.names().empty());
}

// Mozc itself, as an ordinary user.
class MozcEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() == 0) GTEST_SKIP() << "as root, MozcEngineAsUser runs these as nobody";
    if (test::onPath("mozc_emacs_helper").empty()) {
      if (onCi()) FAIL() << "mozc_emacs_helper is not installed (emacs-mozc-bin)";
      GTEST_SKIP() << "mozc_emacs_helper is not installed (emacs-mozc-bin)";
    }
  }

  test::TempDir dir_;
};

TEST_F(MozcEngineTest, ConvertsSentencesAndLeavesNothingBehind) {
  {
    const std::unique_ptr<KanaKanjiEngine> mozc = makeMozcEngine(dir_.path());
    EXPECT_EQ(mozc->name(), "Mozc");
    struct Case {
      const char* hiragana;
      const char* print;
    };
    const Case cases[] = {
        {"わたしはがくせいです", "私は学生です"},
        {"きょうはいいてんきですね", "今日はいい天気ですね"},
        {"くるまでがっこうにいきます", "車で学校に行きます"},
        {"こーひー", "コーヒー"},
        {"わたしは、がくせいです。", "私は、学生です。"},
        // Each side of a space, ASCII or full-width, is converted apart.
        {"ほんを　よむ", "本を　読む"},
        {" ほんをよむ ", " 本を読む "},
        // Digits keep their form and still count what follows.
        {"2014ねんに3にん", "2014年に3人"},
        {"りんごを３こかった", "りんごを３個買った"},
        {"abcのほん", "abcの本"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(mozc->convert(c.hiragana), c.print) << c.hiragana;
    // Nothing was learnt: the first sentence comes out as it did.
    EXPECT_EQ(mozc->convert("わたしはがくせいです"), "私は学生です");
    EXPECT_EQ(dir_.names().size(), 1u);  // the private home
  }
  EXPECT_EQ(leftOver(dir_.path()), std::vector<std::string>{});
  EXPECT_TRUE(dir_.names().empty());
}

TEST_F(MozcEngineTest, RefusesWhatIsNotUtf8) {
  const std::unique_ptr<KanaKanjiEngine> mozc = makeMozcEngine(dir_.path());
  try {
    mozc->convert("\x82\xA0\x82\xA2");  // Shift-JIS あい
    FAIL() << "no error";
  } catch (const KanaKanjiError& e) {
    EXPECT_EQ(e.subject(), "Mozc");
    EXPECT_NE(e.reason().find("UTF-8"), std::string::npos) << e.reason();
  }
}

TEST_F(MozcEngineTest, IsTheChoiceWhenItCanRun) {
  const EngineChoice choice = chooseEngine("", dir_.path());
  EXPECT_EQ(choice.engine->name(), "Mozc");
  EXPECT_EQ(choice.note, "");
  EXPECT_EQ(choice.engine->convert("ほんをよむ"), "本を読む");
}

// A helper whose server never answers a key, as Mozc does for root: the
// engine gives up, and stops the helper and what the helper started.
TEST_F(MozcEngineTest, GivesUpOnAServerThatDoesNotAnswer) {
  const std::string helper = dir_.file("silent_helper");
  test::writeFile(helper,
                  "#!/bin/sh\n"
                  "echo '((mozc-emacs-helper . t)(version . \"0\"))'\n"
                  "read request\n"
                  "echo '((emacs-event-id . 1)(emacs-session-id . 1)(output . ()))'\n"
                  "sleep 60 &\n"
                  "wait\n");
  ASSERT_EQ(chmod(helper.c_str(), 0700), 0);
  try {
    makeMozcEngine(dir_.path(), MozcOptions{helper, std::chrono::milliseconds(300)});
    FAIL() << "no error";
  } catch (const KanaKanjiError& e) {
    EXPECT_NE(e.reason().find("did not answer"), std::string::npos) << e.reason();
  }
  EXPECT_EQ(chooseEngine("", dir_.path(), MozcOptions{helper, std::chrono::milliseconds(300)})
                .engine->name(),
            "libkkc");
  EXPECT_EQ(leftOver(dir_.path()), std::vector<std::string>{});
  EXPECT_EQ(dir_.names(), std::vector<std::string>{"silent_helper"});
}

// As root: the suite above again, as nobody, from a copy of this program in a
// folder that nobody can read, with a home of its own.
TEST(MozcEngineAsUser, RunsTheEngineTestsAsNobody) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: MozcEngineTest runs directly";
  const std::string setpriv = test::onPath("setpriv");
  const bool mozc = !test::onPath("mozc_emacs_helper").empty();
  if (setpriv.empty() || !mozc) {
    const std::string missing = setpriv.empty() ? "setpriv (util-linux)" : "mozc_emacs_helper (emacs-mozc-bin)";
    if (onCi()) FAIL() << missing << " is not installed";
    GTEST_SKIP() << missing << " is not installed";
  }
  test::TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string program = dir.file("kvt_tests");
  // with the libkkc module, which the program finds beside it
  test::copyProgram("/proc/self/exe", program, {KVT_KKC_MODULE_FILE});
  const std::string home = dir.file("home");
  ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((home + "/.config").c_str(), 0700), 0);
  ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown((home + "/.config").c_str(), 65534, 65534), 0);

  const test::RunResult run = test::runProgram(
      setpriv,
      {"--reuid=nobody", "--regid=nogroup", "--clear-groups", program,
       "--gtest_filter=MozcEngineTest.*"},
      dir.path(), {"HOME=" + home, "TMPDIR=" + home});
  EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("[  PASSED  ] 4 tests"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("SKIPPED"), std::string::npos) << run.out;
  // No server of the run is left, nor anything in its home but its .config.
  EXPECT_EQ(leftOver(home), std::vector<std::string>{});
  std::vector<std::string> inHome;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
    inHome.push_back(entry.path().string().substr(home.size()));
  }
  EXPECT_EQ(inHome, std::vector<std::string>{"/.config"});
}

}  // namespace
}  // namespace kvt

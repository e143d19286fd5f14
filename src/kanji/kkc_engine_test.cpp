// SPDX-License-Identifier: GPL-3.0-or-later
#include "kanji/kana_kanji_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kvt {
namespace {

// The model loads once for all the tests.
KanaKanjiEngine& kkc() {
  // Built on the first call; if makeKkcEngine throws, the static stays unset and the next test to
  // call kkc() tries again.
  static const std::unique_ptr<KanaKanjiEngine> engine = makeKkcEngine();
  return *engine;
}

TEST(KkcEngine, ConvertsSentencesOfHiragana) {
  struct Case {
    const char* hiragana;
    const char* print;
  };
  const Case cases[] = {
      {"わたしはがくせいです", "私は学生です"},
      {"きょうはいいてんきですね", "今日はいい天気ですね"},
      {"ほんをよむ", "本を読む"},
      {"くるまでがっこうにいきます", "車で学校に行きます"},
      {"でんしゃがえきにつきました", "電車が駅に着きました"},
      {"あしたはあめがふるでしょう", "明日は雨が降るでしょう"},
      {"こーひー", "コーヒー"},
  };
  // EXPECT_EQ goes on after a mismatch, so one run reports every failing sentence, each with its
  // hiragana.
  for (const Case& c : cases) EXPECT_EQ(kkc().convert(c.hiragana), c.print) << c.hiragana;
}

TEST(KkcEngine, KeepsPunctuationSpacesAndNothing) {
  EXPECT_EQ(kkc().convert("わたしは、がくせいです。"), "私は、学生です。");
  // Each side of a space is a sentence of its own.
  EXPECT_EQ(kkc().convert("ほんを　よむ"), "本を　読む");
  EXPECT_EQ(kkc().convert(" ほんをよむ "), " 本を読む ");
  // Even an empty print must come back from the module as a non-null text, since convert() takes
  // null for failure and throws.
  EXPECT_EQ(kkc().convert(""), "");
  EXPECT_EQ(kkc().convert("  "), "  ");
}

TEST(KkcEngine, GivesTheSameOutputEveryTime) {
  const std::string first = kkc().convert("にほんごのぶんしょう");
  EXPECT_EQ(first, "日本語の文章");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(kkc().convert("にほんごのぶんしょう"), first);
  // A second engine, opened while the shared one lives, must agree with it: the print depends on
  // neither earlier calls nor the instance.
  EXPECT_EQ(makeKkcEngine()->convert("にほんごのぶんしょう"), first);
}

TEST(KkcEngine, RefusesWhatIsNotUtf8) {
  try {
    // 0x82 is a UTF-8 continuation byte, which cannot begin a character.
    kkc().convert("\x82\xA0\x82\xA2");  // Shift-JIS あい
    FAIL() << "no error";
  } catch (const KanaKanjiError& e) {
    EXPECT_EQ(e.fault(), Fault::General);
    EXPECT_EQ(e.subject(), "libkkc");
    EXPECT_NE(e.reason().find("UTF-8"), std::string::npos) << e.reason();
  }
}

TEST(KkcEngine, CannotStartWithoutItsModel) {
  try {
    makeKkcEngine("no-such-model");
    FAIL() << "no error";
  } catch (const KanaKanjiError& e) {
    EXPECT_EQ(e.subject(), "libkkc");
    // A module that fails to load also has the subject "libkkc"; the model's name in the reason
    // tells the two failures apart.
    EXPECT_NE(e.reason().find("no-such-model"), std::string::npos) << e.reason();
    EXPECT_NE(e.reason().find("libkkc-data"), std::string::npos) << e.reason();
  }
}

}  // namespace
}  // namespace kvt

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "kanji/kana_kanji_engine.h"
#include "kanji/reading_lexicon.h"

namespace kvt {
namespace {

TEST(KkcLexiconTest, KnowsLoanwordsByTheirLongMarks) {
  const auto lexicon = makeKkcLexicon();
  EXPECT_TRUE(lexicon->likeliestWord("ゆーざー"));  // ユーザー
  EXPECT_TRUE(lexicon->likeliestWord("じっこう"));  // 実行
  EXPECT_FALSE(lexicon->likeliestWord("じっこー"));
  EXPECT_FALSE(lexicon->likeliestWord("\xff"));  // no UTF-8
  // ホーム is likelier than 法務.
  EXPECT_GT(*lexicon->likeliestWord("ほーむ"), *lexicon->likeliestWord("ほうむ"));
  EXPECT_THROW(makeKkcLexicon("no-such-model"), KanaKanjiError);
}

}  // namespace
}  // namespace kvt

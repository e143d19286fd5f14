// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/reading_choice.h"

#include <gtest/gtest.h>

#include "unit_support.h"

namespace kvt {
namespace {

using test::sjis;

struct ReadingCase {
  const char* word;   // as the Braille spells it, a word between spaces (UTF-8 here)
  const char* rules;  // as the spelling rules spell it
  const char* chosen;
};

// With libkkc's lexicon, as kanji-kana print runs.
TEST(ReadingChoiceTest, LoanwordsAndParticles) {
  const ReadingCase cases[] = {
      // A long mark after an お- or う-row syllable: a loanword's or う.
      {"ゆーざの", "ゆうざの", "ゆーざの"},
      {"ぽーとを", "ぽうとを", "ぽーとを"},
      {"こーど", "こうど", "こーど"},
      {"つーるで", "つうるで", "つーるで"},
      {"とーきょーの", "とうきょうの", "とうきょうの"},
      {"じっこー", "じっこう", "じっこう"},
      // Another ー that the rules keep makes a loanword, and a compound may
      // go on natively; the う of the volitional form.
      {"ゆーざー", "ゆうざー", "ゆーざー"},
      {"こんぴゅーたーじょーで", "こんぴゅうたーじょうで", "こんぴゅーたーじょうで"},
      {"つかおーと", "つかおうと", "つかおうと"},
      // え at a word's end: a word's or the particle へ.
      {"なまえ", "なまへ", "なまえ"},
      {"うえの", "うへの", "うえの"},
      {"とーきょーえ", "とうきょうへ", "とうきょうへ"},
      {"がっこーえと", "がっこうえと", "がっこうへと"},
      {"じょーほーさえ", "じょうほうさへ", "じょうほうさえ"},
      // Not for a rare word ending in え (としょか + 敢え, 中江).
      {"としょかんえ", "としょかんへ", "としょかんへ"},
      {"なかえ", "なかへ", "なかへ"},
      // わ: the rules' は, and the は of ではない, which they leave.
      {"これわ", "これは", "これは"},
      {"でわない", "でわない", "ではない"},
  };
  ReadingChoice choice;
  for (const ReadingCase& c : cases) {
    const SjisString rules = correctedReading(sjis(c.word), Neighbour::Space, Neighbour::Space);
    EXPECT_EQ(rules, sjis(c.rules)) << c.word;
    EXPECT_EQ(choice.choose(sjis(c.word), rules), sjis(c.chosen)) << c.word;
  }
}

// A lexicon that knows no word: the rules' readings stand, except for the
// long marks of a word that has one of a loanword.
class NoWords final : public ReadingLexicon {
 public:
  std::optional<double> likeliestWord(std::string_view) const override { return {}; }
};

TEST(ReadingChoiceTest, WithoutWordsTheRulesStand) {
  NoWords lexicon;
  ReadingChoice choice(lexicon);
  EXPECT_EQ(choice.choose(sjis("こーど"), sjis("こうど")), sjis("こうど"));
  EXPECT_EQ(choice.choose(sjis("なまえ"), sjis("なまへ")), sjis("なまへ"));
  EXPECT_EQ(choice.choose(sjis("ゆーざー"), sjis("ゆうざー")), sjis("ゆーざー"));
}

// The rules see what stands next to the word: the particle は before a space
// or 、, not before 。.
TEST(ReadingChoiceTest, RulesSeeTheNeighbours) {
  EXPECT_EQ(correctedReading(sjis("これわ"), Neighbour::Space, Neighbour::Comma), sjis("これは"));
  EXPECT_EQ(correctedReading(sjis("これわ"), Neighbour::Space, Neighbour::Other), sjis("これわ"));
  EXPECT_EQ(correctedReading(sjis("でんわ"), Neighbour::Space, Neighbour::Space), sjis("でんわ"));
  EXPECT_EQ(correctedReading(sjis("でんわ"), Neighbour::Other, Neighbour::Space), sjis("でんは"));
}

}  // namespace
}  // namespace kvt

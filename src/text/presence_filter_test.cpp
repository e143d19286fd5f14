// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/presence_filter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kvt {
namespace {

TEST(PresenceFilterTest, AbsentBytesAndPairs) {
  const std::string s = "AB C";
  const PresenceFilter filter(s);
  struct Case {
    std::string pattern;
    bool mayContain;
  } cases[] = {
      {"", true},    {"A", true},    {"AB C", true},
      {"B C", true}, {"D", false},   {"BA", false},  // both bytes occur, never side by side
      {"AC", false}, {"ABA", false}, {"\xC1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(filter.mayContain(c.pattern), c.mayContain) << c.pattern;
}

TEST(PresenceFilterTest, ResetForgetsTheOldString) {
  const std::string dashes = "--";
  const std::string ab = "ab";
  const std::string empty;
  PresenceFilter filter(dashes);
  filter.reset(ab);
  EXPECT_FALSE(filter.mayContain("-"));
  EXPECT_FALSE(filter.mayContain("--"));
  EXPECT_TRUE(filter.mayContain("ab"));
  filter.reset(empty);
  EXPECT_FALSE(filter.mayContain("a"));
  EXPECT_FALSE(filter.mayContain("ab"));
  EXPECT_TRUE(filter.mayContain(""));
}

// The filter may only err on the generous side: every substring of the string
// passes, over an alphabet whose bytes share their low six bits.
TEST(PresenceFilterTest, NeverRejectsWhatOccurs) {
  const std::string alphabet = "\x01\x41\x81\xC1 \xA0\xE0";
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::string s;
    const std::size_t size = rng() % 40;
    for (std::size_t i = 0; i < size; ++i) s += alphabet[rng() % alphabet.size()];
    const PresenceFilter filter(s);
    for (std::size_t from = 0; from < s.size(); ++from) {
      for (std::size_t n = 1; from + n <= s.size() && n <= 6; ++n) {
        ASSERT_TRUE(filter.mayContain(s.substr(from, n))) << s << " / " << s.substr(from, n);
      }
    }
  }
}

}  // namespace
}  // namespace kvt

// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/sjis_to_utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace kvt {
namespace {

TEST(SjisToUtf8Test, EveryByteShows) {
  struct Case {
    std::string sjis;
    std::string utf8;
  };
  const Case kCases[] = {
      {"", ""},
      {"abc \\~", "abc \\~"},
      {"\x95\xCF\x8A\xB7\x8A\x4A\x8E\x6E", "変換開始"},
      {"\xB6\xC5", "ｶﾅ"},
      // Each byte that cannot be decoded is one U+FFFD; what follows still shows.
      {"\xFC\xFC", "\uFFFD\uFFFD"},
      {"a\xFC\xFC"
       "b",
       "a\uFFFD\uFFFDb"},
      {"\x82", "\uFFFD"},
      {"\x82\x20x", "\uFFFD x"},
  };
  SjisToUtf8 converter;
  for (const Case& c : kCases) {
    EXPECT_EQ(converter.convert(c.sjis), c.utf8) << ::testing::PrintToString(c.sjis);
  }
}

}  // namespace
}  // namespace kvt

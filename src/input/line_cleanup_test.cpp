// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/line_cleanup.h"

#include <gtest/gtest.h>

#include <string>

namespace kvt {
namespace {

struct Case {
  const char* input;
  const char* expected;
};

TEST(ClearRuledLineTest, Rules) {
  const Case cases[] = {
      {"------", ""},
      {"-----", "-----"},
      {"  7------7  ", ""},  // ends may differ, white space is trimmed
      {"--=---", "--=---"},
      {"\x81\x40------\x81\x40", ""},  // full-width spaces
      {"\x82\xA0\x82\xA0\x82\xA0\x82\xA0", "\x82\xA0\x82\xA0\x82\xA0\x82\xA0"},  // byte by byte
      {" [0LRU ", " [0LRU "},  // kept with its white space
      {"", ""},
      // Rules of cells that are no kana letters, in either case.
      {"333333", ""},
      {"111111", ""},
      {"  7======7", ""},
      {"``````", ""},  // lower-case dot-4 cells
      // Text: a run of kana letters, or blank cells between two letters.
      {"AAAAAA6", "AAAAAA6"},        // ああああああ！
      {"aaaaaa6", "aaaaaa6"},        // the same in lower case
      {"-AAAAAA-", "-AAAAAA-"},      // 「ああああああ」
      {"'UUUUU4", "'UUUUU4"},        // わははははは。
      {"A    B", "A    B"},          // あ　　　　い
      {"A------B", "A------B"},      // ends that are letters make it text
      {"\xB1\xB1\xB1\xB1\xB1\xB1", "\xB1\xB1\xB1\xB1\xB1\xB1"},  // ｱｱｱｱｱｱ in kana text
      {"\xB0\xB0\xB0\xB0\xB0\xB0", ""},                         // ｰｰｰｰｰｰ is a rule
  };
  for (const Case& c : cases) EXPECT_EQ(clearRuledLine(c.input), c.expected) << c.input;
}

TEST(FoldNabccCaseTest, Rules) {
  const Case cases[] = {
      {"ab{", "AB["},
      {"`|}~\x7F", "@\\]^_"},
      {"\xB1\xB2", "\xB1\xB2"},  // half-width katakana
      {"\x88\x9F", "\x88\x9F"},  // kanji
      {"\x83\x61"
       "a",
       "\x83\x61"
       "A"},  // a trail byte 0x61 is not a cell
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(foldNabccCase(c.input), c.expected) << c.input;
}

// A working directory with the fake hlb first on PATH, restored afterwards.
TEST(PrepareLineTest, Rules) {
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"\x81\x40\x81\x40", ""},  // full-width spaces
      {" \x81\x40 ", ""},
      {"777777", ""},        // uniform: six equal bytes
      {"77777", "77777"},    // five are kept
      {"  77777777  ", ""},  // trimmed before the test
      {"7------7", ""},      // the two end characters are not compared
      {"  7======7", ""},
      {"333333", ""},
      // A uniform line of text is kept: a run of kana letters, or of blank
      // cells between two letters.
      {"AAAAAA6", "AAAAAA6"},    // ああああああ！
      {"-AAAAAA-", "-AAAAAA-"},  // 「ああああああ」
      {"'UUUUU4", "'UUUUU4"},    // わははははは。
      {"A    B", "A    B"},      // あ　　　　い
      {"A------B", "A------B"},
      {"A   B", "A   B"},
      {"[O[O[O[O", ""},        // frame line of 8 bytes
      {"[O[O[O[", "[O[O[O["},  // 7 bytes are kept
      {"X[O [O [X", ""},
      {"\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0",  // repeated double-byte characters
       "\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0"},
      {" [0LRU ", " [0LRU "},          // the line itself is not trimmed
      {"33333", ""},                   // emptied by removing the run
      {"A333333B33333C", "AB33333C"},  // only the first run
      {"A3333BC", "A3333BC"},          // a run of four stays
  };
  for (const Case& c : cases) {
    SjisString line = c.input;
    prepareLine(line);
    EXPECT_EQ(line, c.expected) << '"' << c.input << '"';
  }
}

}  // namespace
}  // namespace kvt

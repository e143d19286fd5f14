// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/byte_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace kvt {
namespace {

TEST(ByteWriterTest, AppendsAfterWhatTheStringHeldAndGrows) {
  std::string out = "ab";
  std::string expected = "ab";
  {
    ByteWriter w(out);
    for (int i = 0; i < 1000; ++i) {
      w += static_cast<char>('a' + i % 26);
      w += "xyz";
      w += "";
      expected += static_cast<char>('a' + i % 26);
      expected += "xyz";
    }
    EXPECT_EQ(w.size(), expected.size());
  }
  EXPECT_EQ(out, expected);
}

// A hint larger than the string's capacity moves what was written to a
// buffer of the hinted size; appends beyond the hint still grow it.
TEST(ByteWriterTest, ReserveKeepsWhatWasWritten) {
  std::string out = "ab";
  std::string expected = "ab";
  {
    ByteWriter w(out);
    w += "cd";
    w.reserve(3 << 20);
    for (int i = 0; i < (4 << 20); ++i) w += static_cast<char>('a' + i % 26);
    w.reserve(10);
  }
  expected += "cd";
  for (int i = 0; i < (4 << 20); ++i) expected += static_cast<char>('a' + i % 26);
  EXPECT_EQ(out, expected);
}

TEST(ByteWriterTest, TruncateDropsTheLastBytes) {
  std::string out;
  {
    ByteWriter w(out);
    w += "abcd";
    w.truncate(1);
    w += 'z';
  }
  EXPECT_EQ(out, "az");
}

}  // namespace
}  // namespace kvt

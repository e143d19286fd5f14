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

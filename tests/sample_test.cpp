// The bundled sample converts to exactly the hiragana text shipped beside it.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace kvt {
namespace {

TEST(SampleTest, HiraganaTextMatchesTheExpectedBytes) {
  const test::TempDir dir;
  dir.write("sample.brf", test::readFile(test::sourcePath("examples/sample.brf")));

  const test::RunResult result =
      test::runProgram(KVT_EXE, {"-T", "sample.brf", "out.txt"}, dir.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;

  const std::string expected = test::readFile(test::sourcePath("examples/sample.expected.txt"));
  ASSERT_TRUE(dir.exists("out.txt"));
  EXPECT_EQ(dir.read("out.txt"), expected);
}

}  // namespace
}  // namespace kvt

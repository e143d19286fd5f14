// SPDX-License-Identifier: GPL-3.0-or-later
// Every bundled example converts to exactly the output shipped beside it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"
#include "text/sjis_to_utf8.h"

namespace kvt {
namespace {

struct ExampleCase {
  std::vector<std::string> files;  // copied from examples/ into the working directory
  std::vector<std::string> args;
  std::string output;
  std::string expected;  // under examples/
};

class ExamplesTest : public testing::TestWithParam<ExampleCase> {};

TEST_P(ExamplesTest, OutputMatchesTheExpectedBytes) {
  const ExampleCase& example = GetParam();
  const test::TempDir dir;
  for (const std::string& file : example.files) {
    const std::string name = file.substr(file.rfind('/') + 1);
    dir.write(name, test::readFile(test::sourcePath("examples/" + file)));
  }
  const test::RunResult result = test::runProgram(KVT_EXE, example.args, dir.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  ASSERT_TRUE(dir.exists(example.output));
  EXPECT_EQ(dir.read(example.output),
            test::readFile(test::sourcePath("examples/" + example.expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Bundled, ExamplesTest,
    testing::Values(
        ExampleCase{{"sample.brf"}, {"-T", "sample.brf", "out.txt"}, "out.txt",
                    "sample.expected.txt"},
        ExampleCase{{"sample.brf"}, {"-K", "sample.brf"}, "sample.KAN", "sample.expected.kan"},
        // The table files in the working directory replace a word by its kanji
        // and spare two words the spelling rules.
        ExampleCase{{"tables/tables.brf", "tables/KVT-B.TBL", "tables/KVT-M.TBL"},
                    {"-T", "tables.brf"},
                    "tables.TXT",
                    "tables/tables.expected.txt"}));

// The README shows the library's examples as they are in examples/library/,
// which the package test builds and runs from the installed package.
TEST(ReadmeTest, ShowsTheLibraryExamplesAsTheyAre) {
  const std::string readme = test::readFile(test::sourcePath("README.md"));
  for (const auto& [file, fence] : std::vector<std::pair<std::string, std::string>>{
           {"hello.cpp", "```cpp\n"}, {"CMakeLists.txt", "```cmake\n"}, {"hello.py", "```python\n"}}) {
    const std::string example = test::readFile(test::sourcePath("examples/library/" + file));
    EXPECT_NE(readme.find(fence + example + "```\n"), std::string::npos) << file;
  }
}

// With switch U the sample comes out as its expected text in UTF-8, each line
// ended by LF alone and no 0x1A at the end.
TEST(ExamplesUtf8Test, SampleInUtf8) {
  struct Case {
    std::vector<std::string> args;
    std::string output;
    std::string expected;
  };
  const Case kCases[] = {
      {{"-U", "sample.brf", "out.txt"}, "out.txt", "sample.expected.txt"},
      {{"--utf8", "-K", "sample.brf"}, "sample.KAN", "sample.expected.kan"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    const test::TempDir dir;
    dir.write("sample.brf", test::readFile(test::sourcePath("examples/sample.brf")));
    const test::RunResult result = test::runProgram(KVT_EXE, c.args, dir.path());
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    std::string expected = SjisToUtf8().convert(test::readFile(test::sourcePath("examples/" + c.expected)));
    std::erase(expected, '\r');
    ASSERT_TRUE(expected.ends_with('\x1A'));
    expected.pop_back();
    EXPECT_EQ(dir.read(c.output), expected);
  }
}

}  // namespace
}  // namespace kvt

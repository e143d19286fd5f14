// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/driver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace kvt {
namespace {

// runKvt in `dir` with the given arguments and worker threads; its messages
// go to /dev/null.
int runIn(const test::TempDir& dir, std::vector<std::string> args, int workers) {
  const test::ScopedChdir inDir(dir.path());
  args.insert(args.begin(), "kvt");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  const int savedStdout = dup(1);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  close(null);
  const int status = runKvt(static_cast<int>(args.size()), argv.data(), workers);
  std::fflush(stdout);
  dup2(savedStdout, 1);
  close(savedStdout);
  return status;
}

// A file of many batches: the sample and the table example in random order,
// with headings that take continuation lines, foreign quotations left open at
// line ends, blank and ruled lines, and now and then a line longer than a batch.
std::string largeInput() {
  const std::string sample = test::readFile(test::sourcePath("examples/sample.brf"));
  const std::string tables = test::readFile(test::sourcePath("examples/tables/tables.brf"));
  const std::vector<std::string> pieces = {
      sample, tables, "*8A\r\n", "B 0*\r\n", "\r\n\r\n\r\n\r\n", "  ========\r\n",
      "      R3F; JO0\r\n        ;,IJ Q\r\n          --99 \r\n", "    [O[O[O[O\r\n        A\r\n"};
  std::mt19937 rng(11);
  std::string input;
  while (input.size() < 1500000) {
    input += pieces[rng() % pieces.size()];
    if (rng() % 200 == 0) input += std::string(70000 + rng() % 5000, 'K') + "\r\n";
  }
  return input;
}

TEST(RunKvt, SeveralThreadsWriteWhatOneThreadWrites) {
  test::TempDir dir;
  dir.write("in.brf", largeInput());
  dir.write("KVT-B.TBL", test::readFile(test::sourcePath("examples/tables/KVT-B.TBL")));
  dir.write("KVT-M.TBL", test::readFile(test::sourcePath("examples/tables/KVT-M.TBL")));
  const std::vector<std::vector<std::string>> switchSets = {
      {"-T"}, {"-K"}, {}, {"-T", "-C", "-A"}};
  for (const std::vector<std::string>& switches : switchSets) {
    for (int workers : {0, 3}) {
      std::vector<std::string> args = switches;
      args.push_back("in.brf");
      args.push_back("w" + std::to_string(workers));
      ASSERT_EQ(runIn(dir, args, workers), 0);
    }
    for (const char* extension : {".TXT", ".KAN", ".JXW", ".ATR", ".CTL"}) {
      if (!dir.exists(std::string("w0") + extension)) continue;
      EXPECT_EQ(dir.read(std::string("w3") + extension), dir.read(std::string("w0") + extension))
          << extension << " with " << ::testing::PrintToString(switches);
    }
  }
}

// The proofreading sheet of a document long enough for the worker threads:
// lines are read, translated and written on several threads, and the sheet
// is the one a single thread makes, spots and all.
TEST(RunKvt, ProofSheetDoesNotDependOnThreads) {
  test::TempDir dir;
  const std::string sample = test::readFile(test::sourcePath("examples/sample.brf"));
  std::string input;
  while (input.size() < 1200000) input += sample + "\r\n\r\n\r\n\r\n\r\n";
  dir.write("in.brf", input);
  for (int workers : {0, 3}) {
    const std::string name = "w" + std::to_string(workers);
    ASSERT_EQ(runIn(dir, {"-T", "in.brf", name, "--proof", name + ".html"}, workers), 0);
  }
  const std::string sheet = dir.read("w0.html");
  EXPECT_EQ(dir.read("w3.html"), sheet);
  EXPECT_NE(sheet.find("<a href=\"#L15\">"), std::string::npos);
  EXPECT_NE(sheet.find("<a href=\"#L34\">"), std::string::npos);
}

}  // namespace
}  // namespace kvt

// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/attribute_run_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/kvt_error.h"
#include "unit_support.h"

namespace kvt {
namespace {

using Runs = std::vector<std::int64_t>;

// The records of a list, as the attribute file gets them.
std::string recordsOf(const AttributeRunList& runList) {
  std::string records;
  runList.readRecords([&](std::string_view piece) { records.append(piece); });
  return records;
}

std::string record(unsigned char attribute, unsigned char count) {
  return {'\0', '\0', '\0', static_cast<char>(attribute), static_cast<char>(count)};
}

// A run given in pieces is still one run: its records of 255 are written as
// soon as it reaches them, the rest when it closes (or when it is read).
TEST(AttributeRunListTest, RunsAddedInPieces) {
  AttributeRunList runList;
  EXPECT_EQ(runList.lastClass(), kNoClass);
  runList.append(kMarkedClass, 200);
  runList.append(kMarkedClass, 0);
  runList.append(kMarkedClass, 100);
  EXPECT_EQ(recordsOf(runList), record(0xA0, 255) + record(0xA0, 45));
  runList.append(kUnmarkedClass, 510);
  runList.append(kMarkedClass, 1);
  EXPECT_EQ(runList.runs(), (Runs{300, -510, 1}));
  EXPECT_EQ(runList.lastClass(), kMarkedClass);
  EXPECT_EQ(runList.textLength(), 811);
  EXPECT_EQ(recordsOf(runList), record(0xA0, 255) + record(0xA0, 45) + record(0x00, 255) +
                                    record(0x00, 255) + record(0xA0, 1));
}

// Far more records than the list buffers: they are read back from its
// temporary file in order, also after the list has been moved.
TEST(AttributeRunListTest, ManyRunsAreReadBackInOrder) {
  AttributeRunList first;
  Runs expected;
  std::int64_t total = 0;
  for (int i = 0; i < 100000; ++i) {
    const std::int64_t bytes = 1 + i % 300;
    const int byteClass = i % 2 == 0 ? kMarkedClass : kUnmarkedClass;
    first.append(byteClass, bytes);
    expected.push_back(byteClass * bytes);
    total += bytes;
  }
  AttributeRunList runList = std::move(first);
  EXPECT_EQ(runList.runs(), expected);
  AttributeRunList other;
  other = std::move(runList);
  EXPECT_EQ(other.runs(), expected);
  EXPECT_EQ(other.textLength(), total);
}

TEST(AttributeRunListTest, TemporaryFileFailureThrowsTheCodeOfItsErrno) {
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old != nullptr ? old : "";
  setenv("TMPDIR", "/nonexistent-kvt-dir", 1);
  const auto code = test::errorCodeOf([] {
    AttributeRunList runList;
    for (int i = 0; i < 100000; ++i) runList.append(i % 2 == 0 ? kMarkedClass : kUnmarkedClass, 1);
  });
  if (old != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_EQ(code, Fault::FileNotFound);
}

}  // namespace
}  // namespace kvt

// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "text/kvt_error.h"
#include "unit_support.h"

namespace kvt {
namespace {

using Lines = std::vector<std::string>;

// Every line of `bytes`, read as the main loop reads them.
Lines readAll(const std::string& bytes) {
  test::TempDir dir;
  dir.write("f", bytes);
  LineReader reader(dir.file("f"), {});
  Lines lines;
  while (!reader.atEnd()) lines.push_back(reader.readLine());
  reader.close();
  return lines;
}

using test::errorCodeOf;

TEST(LineReaderTest, LineEnds) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const Case kCases[] = {
      {"", {}},
      {"\x1A", {}},
      {"\x1A"
       "abc\r\n",
       {}},
      {"abc", {"abc"}},
      {"abc\r\n", {"abc"}},
      {"abc\rdef\r", {"abc", "def"}},
      {"abc\r\ndef", {"abc", "def"}},
      {"\r\n\r\n", {"", ""}},
      {"\r\r\n\r", {"", "", ""}},
      // An LF alone ends a line too, and LF CR is two line ends.
      {"a\nb\nc\n", {"a", "b", "c"}},
      {"a\nb", {"a", "b"}},
      {"\n\n", {"", ""}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\n\rb\r\n", {"a", "", "b"}},
      {"a\n\n\rb\r", {"a", "", "", "b"}},
      {"a\n\r\r", {"a", "", ""}},
      {"a\n\r\nb\r", {"a", "", "b"}},
      {"\nx\r\n", {"", "x"}},
      // NUL bytes are dropped, even between a CR and its LF.
      {std::string("a\0b\r\0\nc\0", 8), {"ab", "c"}},
      {std::string("a\r\0\0", 4), {"a"}},
      {std::string("a\n\0\nb", 5), {"a", "", "b"}},
      // 0x1A ends the file, also inside a line.
      {"abc\r\n\x1A"
       "def\r\n",
       {"abc"}},
      {"ab\x1A"
       "cd",
       {"ab"}},
      // Double-byte characters pass as bytes.
      {"\x82\xA0\x81\x40\r\n", {"\x82\xA0\x81\x40"}},
      // Other control bytes are line bytes, wherever they fall in the blocks
      // of eight or sixteen bytes that the reader skips at a time.
      {"\t1234567\x1F" "12345678\x01" "abcdefghijk\r\n" "0123456789abcdef\r" "\x1B",
       {"\t1234567\x1F" "12345678\x01" "abcdefghijk", "0123456789abcdef", "\x1B"}},
      {"abcdefgh\tabcdefgh\x1A" "abcdefgh", {"abcdefgh\tabcdefgh"}},
      {"0123456789abcde\t\x01" "123456789abcde\x1F\t" "0123456789abcdef\n" "0123456789abcdef",
       {"0123456789abcde\t\x01" "123456789abcde\x1F\t" "0123456789abcdef", "0123456789abcdef"}},
      {std::string("abcdefgh\x7F\xFF\x80\x9F\xA0\xE0\x20\0abcdefghij\r", 27),
       {"abcdefgh\x7F\xFF\x80\x9F\xA0\xE0\x20" "abcdefghij"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(readAll(c.bytes), c.lines);
  }
}

TEST(LineReaderTest, LinesLongerThanTheBuffer) {
  const std::string longLine(300000, 'x');
  const std::string other(70000, 'y');
  EXPECT_EQ(readAll(longLine + "\r\n" + other + "\r\n\x1A"), (Lines{longLine, other}));
}

// A long line of a regular file is measured before it is copied: the count
// follows the reading rules (NULs dropped, a CR, an LF or 0x1A ending the
// line) wherever the buffer boundaries fall, and the string gets the line's
// size and one spare byte.
TEST(LineReaderTest, LongLinesOfAFileGetTheirExactSize) {
  std::string withNuls;
  std::string kept;
  while (kept.size() <= LineReader::kLookAheadBytes) {
    withNuls += std::string("ab\0c\0\0de", 9);
    kept += "abcde";
  }
  const std::string zs(LineReader::kLookAheadBytes, 'z');
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const Case kCases[] = {
      {withNuls + "\r\nnext\r\n", {kept, "next"}},
      {withNuls + "\nnext", {kept, "next"}},
      {zs + "\n\r" + zs + "\x1A" + "after", {zs, "", zs}},
      {"short\rx" + zs + "\n" + zs, {"short", "x" + zs, zs}},
  };
  for (const Case& c : kCases) {
    test::TempDir dir;
    dir.write("f", c.bytes);
    LineReader reader(dir.file("f"), {});
    Lines lines;
    SjisString line;
    while (!reader.atEnd()) {
      reader.readLine(line);
      if (line.size() > LineReader::kLookAheadBytes) {
        EXPECT_LE(line.capacity(), line.size() + 1);
      }
      lines.push_back(line);
    }
    // Not EXPECT_EQ: its diff of lines this long would take too long.
    EXPECT_TRUE(lines == c.lines) << "line sizes " << ::testing::PrintToString([&] {
      std::vector<std::size_t> sizes;
      for (const std::string& l : lines) sizes.push_back(l.size());
      return sizes;
    }());
  }
}

TEST(LineReaderTest, ReadingPastTheEndIsError62) {
  test::TempDir dir;
  dir.write("f", "only\r\n");
  LineReader reader(dir.file("f"), {});
  EXPECT_EQ(reader.readLine(), "only");
  EXPECT_TRUE(reader.atEnd());
  EXPECT_EQ(errorCodeOf([&] { reader.readLine(); }), Fault::ReadPastEnd);
}

TEST(LineReaderTest, OpenFailures) {
  test::TempDir dir;
  EXPECT_EQ(errorCodeOf([&] { LineReader(dir.file("missing"), {}); }), Fault::FileNotFound);
  EXPECT_EQ(errorCodeOf([&] { LineReader(dir.path(), {}); }), Fault::BadFileName);
}

TEST(LineReaderTest, ReadsAPipeInPieces) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  LineReader reader(fds[0], {});
  ASSERT_EQ(write(fds[1], "ab\r", 3), 3);
  EXPECT_EQ(reader.readLine(), "ab");
  ASSERT_EQ(write(fds[1], "\ncd", 3), 3);
  close(fds[1]);
  EXPECT_EQ(reader.readLine(), "cd");
  EXPECT_TRUE(reader.atEnd());
}

// Appending keeps what the text held, also when a long line is measured and
// the text gets a buffer of its final size; at the end the text is untouched.
TEST(LineReaderTest, AppendsAfterWhatTheTextHolds) {
  const std::string longLine(LineReader::kLookAheadBytes + 5000, 'x');
  test::TempDir dir;
  dir.write("f", "ab\r\n" + longLine + "\ncd");
  LineReader reader(dir.file("f"), {});
  SjisString text = "held";
  ASSERT_TRUE(reader.appendLineIfAny(text));
  EXPECT_EQ(text, "heldab");
  ASSERT_TRUE(reader.appendLineIfAny(text));
  EXPECT_EQ(text, "heldab" + longLine);
  EXPECT_LE(text.capacity(), text.size() + 1);
  ASSERT_TRUE(reader.appendLineIfAny(text));
  EXPECT_FALSE(reader.appendLineIfAny(text));
  EXPECT_EQ(text, "heldab" + longLine + "cd");
}

// Bytes already read from a descriptor (to look at them) come first, then the
// rest of it: the lines are those of both put together, wherever they were
// cut. When the input ended with them, the descriptor is not read again.
TEST(LineReaderTest, BytesReadBeforeComeFirst) {
  struct Case {
    std::string first;
    std::string rest;
    bool ended;
    Lines lines;
  };
  const Case kCases[] = {
      {"", "ab\r\ncd", false, {"ab", "cd"}},
      {"ab\r\nc", "d\r\n", false, {"ab", "cd"}},
      {"ab\r", "\ncd", false, {"ab", "cd"}},  // the LF of the head's last CR
      {std::string("a\0", 2), std::string("\0b\n", 3), false, {"ab"}},
      {"ab\x1A", "cd\r\n", false, {"ab"}},
      {"ab\r\n", "", false, {"ab"}},
      {"ab\r\ncd", "ef\r\n", true, {"ab", "cd"}},  // "ef" is not read
      {"", "ab", true, {}},
      {std::string(70000, 'x') + "\r", "\ny", false, {std::string(70000, 'x'), "y"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.first) + " + " + ::testing::PrintToString(c.rest));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], c.rest.data(), c.rest.size()), static_cast<ssize_t>(c.rest.size()));
    close(fds[1]);
    LineReader reader(fds[0], c.first, c.ended, {});
    Lines lines;
    while (!reader.atEnd()) lines.push_back(reader.readLine());
    EXPECT_EQ(lines, c.lines);
  }
}

}  // namespace
}  // namespace kvt

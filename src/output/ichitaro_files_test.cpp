// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/ichitaro_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "output/line_shaping.h"
#include "text/kvt_error.h"
#include "unit_support.h"

namespace kvt {
namespace {

using test::TempDir;

// Builds one expected 5-byte record: three zero bytes, the attribute, the count. The braces make a
// list of characters, so the zero bytes count as content and do not end the string.
std::string record(unsigned char attribute, unsigned char count) {
  return {'\0', '\0', '\0', static_cast<char>(attribute), static_cast<char>(count)};
}

// Expected form of a 32-bit field, low byte first: 12 gives 0C 00 00 00.
std::string littleEndian32(std::uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return bytes;
}

// Expected bytes of 16-bit words, low byte first: 0x071C gives 1C 07.
std::string words(std::vector<std::uint16_t> values) {
  std::string bytes;
  for (std::uint16_t w : values) {
    bytes.push_back(static_cast<char>(w & 0xFF));
    bytes.push_back(static_cast<char>(w >> 8));
  }
  return bytes;
}

// Takes the lines by value because shapeOutputLine() rewrites tabs in place. The last run is still
// open in the returned list; readRecords() includes it.
AttributeRunList shapeAll(std::vector<std::string> lines) {
  AttributeRunList runList;
  for (std::string& line : lines) shapeOutputLine(line, runList);
  return runList;
}

using test::errorCodeOf;

TEST(ControlTemplateTest, Layout) {
  const std::string t = buildControlTemplate();
  ASSERT_EQ(t.size(), 1796u);
  EXPECT_EQ(t.substr(0, 6), "V03.01");
  // Three words of version text and four zero words come first, 14 bytes in all, which puts the
  // text length at offset 14.
  EXPECT_EQ(t.substr(14, 4), littleEndian32(2));
  EXPECT_EQ(t.substr(18, 4), littleEndian32(1));

  // Both ends are inclusive, hence the + 1 in the lengths below.
  struct Fill {
    std::size_t first, last;
    char byte;
  };
  static const Fill kFills[] = {
      {6, 13, 0},         {60, 287, 0},         {304, 351, 0},   {370, 377, 0},
      {380, 403, '\xFF'}, {404, 409, 0},        {420, 1219, 0},  {1220, 1221, '\xFF'},
      {1222, 1475, 0},    {1476, 1483, '\xFF'}, {1484, 1491, 0},
  };
  for (const Fill& f : kFills) {
    EXPECT_EQ(t.substr(f.first, f.last - f.first + 1), std::string(f.last - f.first + 1, f.byte))
        << "bytes " << f.first << "-" << f.last;
  }

  struct Words {
    std::size_t offset;
    std::string bytes;
  };
  // With the checks above and the fills, these entries cover bytes 0 to 1507 and the last eight.
  // Entries with zero bytes go through words(), since a plain literal would end at the first zero.
  const Words kWords[] = {
      {22,
       words({0x0A0A, 0x071C, 1, 1, 999, 200, 200, 250, 300, 72, 30, 1, 0, 1, 1, 0, 0, 1024, 768})},
      {288, words({8, 16, 24, 32, 40, 48, 56, 64})},
      {352, words({8, 8, 16, 24, 32, 40, 48, 56, 64})},
      {378, words({8})},
      {410, words({500, 16, 89, 1, 49})},
      {1492, "\xEE\xDD\xBB\x77\xEE\xDD\xBB\x77"},
      {1500, "\x77\xBB\xDD\xEE\x77\xBB\xDD\xEE"},
      {1788, "\xCC\xFC\xFF\xFF\xFF\xFF\xFF\xFF"},
  };
  for (const Words& w : kWords) {
    EXPECT_EQ(t.substr(w.offset, w.bytes.size()), w.bytes) << "at " << w.offset;
  }
}

TEST(SideFilesTest, Documents) {
  const std::string kKonnichiwa = "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD";  // こんにちは
  const std::string kAiu = "\x82\xA0\x82\xA2\x82\xA4";                         // あいう
  struct Case {
    std::vector<std::string> lines;
    std::string attributes;
    std::int64_t textLength;
  };
  // Each line adds 2 unmarked bytes for its CR LF: five hiragana give 10 marked bytes, then 2, so
  // 12 in all. No lines at all give no records and length 0, unlike one empty line.
  const Case kCases[] = {
      {{kKonnichiwa}, record(0xA0, 10) + record(0x00, 2), 12},
      {{kAiu}, record(0xA0, 6) + record(0x00, 2), 8},
      {{""}, record(0x00, 2), 2},
      {{}, "", 0},
  };
  const std::string controlTemplate = buildControlTemplate();
  for (const Case& c : kCases) {
    TempDir dir;
    const std::string base = dir.file("doc");
    const std::int64_t textLength = writeAttributeFile(base, shapeAll(c.lines));
    EXPECT_EQ(textLength, c.textLength);
    EXPECT_EQ(dir.read("doc.ATR"), c.attributes);

    writeControlFile(base, controlTemplate, textLength);
    std::string expected = controlTemplate;
    // Only the four length bytes may differ from the template.
    expected.replace(14, 4, littleEndian32(static_cast<std::uint32_t>(c.textLength)));
    EXPECT_EQ(dir.read("doc.CTL"), expected);
  }
}

TEST(SideFilesTest, RunsSplitIntoRecordsOfAtMost255Bytes) {
  struct Case {
    std::vector<std::int64_t> runs;
    std::string attributes;
  };
  // Positive entries are marked runs, negative ones unmarked. Exact multiples of 255 matter here:
  // 255 and 510 must not be followed by a record of count 0, while 511 leaves a last record of 1.
  const Case kCases[] = {
      {{254}, record(0xA0, 254)},
      {{255}, record(0xA0, 255)},
      {{256}, record(0xA0, 255) + record(0xA0, 1)},
      {{510}, record(0xA0, 255) + record(0xA0, 255)},
      {{-256}, record(0x00, 255) + record(0x00, 1)},
      {{3, -511}, record(0xA0, 3) + record(0x00, 255) + record(0x00, 255) + record(0x00, 1)},
  };
  for (const Case& c : kCases) {
    TempDir dir;
    AttributeRunList runList;
    std::int64_t total = 0;
    for (std::int64_t run : c.runs) {
      // append() takes the class and a positive count, so the sign is split off here.
      runList.append(run > 0 ? kMarkedClass : kUnmarkedClass, run < 0 ? -run : run);
      total += run < 0 ? -run : run;
    }
    EXPECT_EQ(writeAttributeFile(dir.file("doc"), runList), total);
    EXPECT_EQ(dir.read("doc.ATR"), c.attributes);
  }
}

TEST(SideFilesTest, ExistingFileLongerThanOneByteIsReplaced) {
  TempDir dir;
  // Both old files are longer than what replaces them, so without the delete their tails would
  // remain behind the new bytes.
  dir.write("doc.ATR", std::string(3000, 'x'));
  dir.write("doc.CTL", std::string(5000, 'y'));
  writeAttributeFile(dir.file("doc"), shapeAll({""}));
  // The length 2 is also the one inside the template, so the file must equal the unchanged
  // template.
  writeControlFile(dir.file("doc"), buildControlTemplate(), 2);
  EXPECT_EQ(dir.read("doc.ATR"), record(0x00, 2));
  EXPECT_EQ(dir.read("doc.CTL"), buildControlTemplate());
}

// A 1-byte file is not truncated: its byte is overwritten when anything is
// written and stays when nothing is.
TEST(SideFilesTest, ExistingOneByteFileIsWrittenFromItsFirstByte) {
  TempDir dir;
  dir.write("empty.ATR", "Z");
  // An empty list yields no records, so nothing is written over the old byte.
  writeAttributeFile(dir.file("empty"), AttributeRunList{});
  EXPECT_EQ(dir.read("empty.ATR"), "Z");

  dir.write("doc.ATR", "Z");
  dir.write("doc.CTL", "Z");
  writeAttributeFile(dir.file("doc"), shapeAll({""}));
  writeControlFile(dir.file("doc"), buildControlTemplate(), 2);
  EXPECT_EQ(dir.read("doc.ATR"), record(0x00, 2));
  EXPECT_EQ(dir.read("doc.CTL"), buildControlTemplate());
}

TEST(SideFilesTest, WriteFailuresThrowTheCodeOfTheirKind) {
  TempDir dir;
  // Writes to Linux's /dev/full fail with ENOSPC. The links are needed because the functions add
  // the extension to the name themselves.
  ASSERT_EQ(::symlink("/dev/full", dir.file("full.ATR").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/full", dir.file("full.CTL").c_str()), 0);
  EXPECT_EQ(errorCodeOf([&] { writeAttributeFile(dir.file("full"), shapeAll({""})); }),
            Fault::DiskFull);
  EXPECT_EQ(errorCodeOf([&] { writeControlFile(dir.file("full"), buildControlTemplate(), 2); }),
            Fault::DiskFull);

  // A directory in place of the file makes the open fail, so this case tests the creation step and
  // not the write.
  ASSERT_EQ(::mkdir(dir.file("dir.ATR").c_str(), 0755), 0);
  EXPECT_EQ(errorCodeOf([&] { writeAttributeFile(dir.file("dir"), shapeAll({""})); }),
            Fault::BadFileName);
}

// Every text byte is covered once, whatever the size of the document and of
// its runs (some here are longer than a record).
TEST(SideFilesTest, LargeDocumentRecordsCoverEveryByte) {
  // One run of 800 marked bytes, which takes three records of 255 and one of 35.
  const std::string kHiraganaLong = [] {
    std::string s;
    for (int i = 0; i < 400; ++i) s += "\x82\xA0";  // あ
    return s;
  }();
  const std::string kLines[] = {"\x82\xA0\x82\xA2", "\x83\x41\x83\x43\x83\x45", kHiraganaLong,
                                "\x83\x41"};  // あい, アイウ, あ x 400, ア
  AttributeRunList runList;
  std::int64_t totalBytes = 0;
  std::string line;
  for (int i = 0; i < 1'000'000; ++i) {
    // Even lines are marked and odd ones unmarked. An even line's CR LF joins the odd line after
    // it: あい then アイウ gives a marked run of 4 and an unmarked one of 2 + 6 + 2 = 10. The line is
    // assigned afresh each time because shaping may change it.
    line = kLines[i % 2 == 0 ? (i % 1000 == 0 ? 2 : 0) : (i % 2000 == 1 ? 3 : 1)];
    // The 2 stands for the CR LF, which shaping counts but does not add to the string.
    totalBytes += static_cast<std::int64_t>(line.size()) + 2;
    shapeOutputLine(line, runList);
  }

  TempDir dir;
  EXPECT_EQ(writeAttributeFile(dir.file("big"), runList), totalBytes);
  const std::string attributes = dir.read("big.ATR");
  ASSERT_EQ(attributes.size() % 5, 0u);
  std::int64_t covered = 0;
  for (std::size_t at = 0; at < attributes.size(); at += 5) {
    ASSERT_TRUE(attributes[at] == 0 && attributes[at + 1] == 0 && attributes[at + 2] == 0)
        << "record at " << at;
    // Through unsigned char, since 0xA0 would be negative where char is signed and the comparison
    // below would fail.
    const auto attribute = static_cast<unsigned char>(attributes[at + 3]);
    const auto count = static_cast<unsigned char>(attributes[at + 4]);
    ASSERT_TRUE(attribute == 0xA0 || attribute == 0x00) << "record at " << at;
    ASSERT_GT(count, 0) << "record at " << at;
    covered += count;
  }
  EXPECT_EQ(covered, totalBytes);
}

}  // namespace
}  // namespace kvt

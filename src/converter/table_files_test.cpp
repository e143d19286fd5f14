// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/table_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "e2e_support.h"
#include "text/kvt_error.h"

namespace kvt {
namespace {

std::string numberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "L" + std::to_string(i) + "\r\n";
  return text;
}

SymbolPairTable builtInTable() {
  SymbolPairTable table;
  loadBuiltInPairs(table);
  return table;
}

TEST(SymbolPairFileTest, PairsAreStoredAsReadAfterTheBuiltInOnes) {
  test::TempDir dir;
  dir.write("KVT-B.TBL", " 3 \r\n\x81@x \r\n\r\n\r\n");
  SymbolPairTable table = builtInTable();
  loadSymbolPairFile(dir.file("KVT-B.TBL"), table, {});
  ASSERT_EQ(table.pairs.size(), 34u);
  EXPECT_EQ(table.pairs[32].brailleSequence, " 3 ");
  EXPECT_EQ(table.pairs[32].printText, "\x81@x ");
  EXPECT_EQ(table.pairs[33].brailleSequence, "");
  EXPECT_EQ(table.pairs[33].printText, "");
}

TEST(SymbolPairFileTest, LinesMayEndWithLf) {
  test::TempDir dir;
  dir.write("KVT-B.TBL", "LRU\n\x8A\xBF\n99\r\nX\n");
  SymbolPairTable table = builtInTable();
  loadSymbolPairFile(dir.file("KVT-B.TBL"), table, {});
  ASSERT_EQ(table.pairs.size(), 34u);
  EXPECT_EQ(table.pairs[32].brailleSequence, "LRU");
  EXPECT_EQ(table.pairs[32].printText, "\x8A\xBF");
  EXPECT_EQ(table.pairs[33].brailleSequence, "99");
  EXPECT_EQ(table.pairs[33].printText, "X");
}

TEST(SymbolPairFileTest, AtMost68PairsAreTaken) {
  test::TempDir dir;
  dir.write("KVT-B.TBL", numberedLines(150));
  SymbolPairTable table = builtInTable();
  loadSymbolPairFile(dir.file("KVT-B.TBL"), table, {});
  ASSERT_EQ(table.pairs.size(), 100u);
  EXPECT_EQ(table.pairs[99].brailleSequence, "L135");
  EXPECT_EQ(table.pairs[99].printText, "L136");
}

TEST(SymbolPairFileTest, AFileEndingAfterAPatternIsError62) {
  test::TempDir dir;
  dir.write("KVT-B.TBL", numberedLines(3));
  SymbolPairTable table = builtInTable();
  try {
    loadSymbolPairFile(dir.file("KVT-B.TBL"), table, {});
    FAIL() << "no error";
  } catch (const KvtError& e) {
    EXPECT_EQ(e.fault(), Fault::ReadPastEnd);
  }
}

TEST(TableFileTest, AFileThatCannotBeOpenedIsSkipped) {
  test::TempDir dir;
  ASSERT_EQ(mkdir(dir.file("KVT-M.TBL").c_str(), 0755), 0);
  SymbolPairTable table = builtInTable();
  loadSymbolPairFile(dir.file("KVT-B.TBL"), table, {});
  loadSymbolPairFile(dir.file("KVT-M.TBL"), table, {});
  EXPECT_EQ(table.pairs.size(), 32u);
  WordList words;
  loadWordListFile(dir.file("KVT-M.TBL"), words, {});
  EXPECT_EQ(words.words.size(), 2u);
}

TEST(WordListFileTest, WordsInHalfWidthKatakanaBlankLinesSkipped) {
  test::TempDir dir;
  // ぴゅー, a line of two full-width spaces, an empty line, ｶﾅ with a space after it.
  dir.write("KVT-M.TBL", "\x82\xD2\x82\xE3\x81[\r\n\x81@\x81@\r\n\r\n\xB6\xC5 \r\n");
  WordList words;
  loadWordListFile(dir.file("KVT-M.TBL"), words, {});
  ASSERT_EQ(words.words.size(), 4u);
  EXPECT_EQ(words.words[2], "\xCB\xDF\xAD\xB0");
  EXPECT_EQ(words.words[3], "\xB6\xC5 ");
}

TEST(WordListFileTest, AtMost100WordsAreTaken) {
  test::TempDir dir;
  dir.write("KVT-M.TBL", numberedLines(120));
  WordList words;
  loadWordListFile(dir.file("KVT-M.TBL"), words, {});
  ASSERT_EQ(words.words.size(), 102u);
  EXPECT_EQ(words.words[101], "L100");
}

// A line that is neither Shift-JIS nor UTF-8 is named with the table.
TEST(WordListFileTest, ADamagedDoubleByteCharacterStopsTheRun) {
  test::TempDir dir;
  dir.write("KVT-M.TBL", "\x82\x20\r\n");
  WordList words;
  try {
    loadWordListFile(dir.file("KVT-M.TBL"), words, {});
    FAIL() << "no error";
  } catch (const KvtError& e) {
    EXPECT_EQ(e.fault(), Fault::General);
    EXPECT_EQ(e.subject(), dir.file("KVT-M.TBL") + ":1");
  }
}

}  // namespace
}  // namespace kvt

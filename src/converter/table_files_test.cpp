// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/table_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "e2e_support.h"
#include "text/kvt_error.h"
#include "unit_support.h"

namespace kvt {
namespace {

// Each line carries its own 1-based number, so a test can tell from the text alone which file line
// was taken last.
std::string numberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "L" + std::to_string(i) + "\r\n";
  return text;
}

// The built-in pairs fill indexes 0 to 31, so the first pair read from a file lands at index 32.
SymbolPairTable builtInTable() {
  SymbolPairTable table;
  loadBuiltInPairs(table);
  return table;
}

TEST(SymbolPairFileTest, PairsAreStoredAsReadAfterTheBuiltInOnes) {
  test::TempDir dir;
  // Four lines make two pairs. The blanks around the 3 and after the x must survive, and two empty
  // lines still count as a pair; nothing is trimmed or skipped here, unlike in the word list.
  dir.write("KVT-B.TBL", " 3 \r\n\x81@x \r\n\r\n\r\n");
  SymbolPairTable table = builtInTable();
  loadSymbolPairFile(dir.file("KVT-B.TBL"), table, {});
  // An ASSERT rather than an EXPECT, since the indexes below would run past the vector if pairs
  // were missing.
  ASSERT_EQ(table.pairs.size(), 34u);
  EXPECT_EQ(table.pairs[32].brailleSequence, " 3 ");
  EXPECT_EQ(table.pairs[32].printText, "\x81@x ");
  EXPECT_EQ(table.pairs[33].brailleSequence, "");
  EXPECT_EQ(table.pairs[33].printText, "");
}

TEST(SymbolPairFileTest, LinesMayEndWithLf) {
  test::TempDir dir;
  // LF and CRLF are mixed within one file: a CR left on a line would show up in the comparison
  // with 99.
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
  // The limit of 100 counts the 32 built-in pairs, which leaves room for 68, or 136 lines. The
  // last pair is therefore L135 with L136, and the remaining 14 lines are left unread.
  ASSERT_EQ(table.pairs.size(), 100u);
  EXPECT_EQ(table.pairs[99].brailleSequence, "L135");
  EXPECT_EQ(table.pairs[99].printText, "L136");
}

TEST(SymbolPairFileTest, AFileEndingAfterAPatternIsError62) {
  test::TempDir dir;
  // L1 and L2 form a pair; L3 is then read as a pattern, and the read of its print text meets the
  // end of the file.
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
  // A directory under the table's name gives a path that exists but cannot be read as a table,
  // while KVT-B.TBL is simply absent.
  ASSERT_EQ(mkdir(dir.file("KVT-M.TBL").c_str(), 0755), 0);
  SymbolPairTable table = builtInTable();
  loadSymbolPairFile(dir.file("KVT-B.TBL"), table, {});
  loadSymbolPairFile(dir.file("KVT-M.TBL"), table, {});
  EXPECT_EQ(table.pairs.size(), 32u);
  WordList words;
  loadWordListFile(dir.file("KVT-M.TBL"), words, {});
  // A new WordList already holds two words, so a size of 2 means that nothing was added.
  EXPECT_EQ(words.words.size(), 2u);
}

TEST(WordListFileTest, WordsInHalfWidthKatakanaBlankLinesSkipped) {
  test::TempDir dir;
  // ぴゅー, a line of two full-width spaces, an empty line, ｶﾅ with a space after it.
  dir.write("KVT-M.TBL", "\x82\xD2\x82\xE3\x81[\r\n\x81@\x81@\r\n\r\n\xB6\xC5 \r\n");
  WordList words;
  loadWordListFile(dir.file("KVT-M.TBL"), words, {});
  ASSERT_EQ(words.words.size(), 4u);
  // ぴ becomes two half-width bytes, the kana and its separate mark, so three characters give four
  // bytes.
  EXPECT_EQ(words.words[2], "\xCB\xDF\xAD\xB0");
  EXPECT_EQ(words.words[3], "\xB6\xC5 ");
}

TEST(WordListFileTest, AtMost100WordsAreTaken) {
  test::TempDir dir;
  dir.write("KVT-M.TBL", numberedLines(120));
  WordList words;
  loadWordListFile(dir.file("KVT-M.TBL"), words, {});
  // The two words present from the start count towards the limit: 102 less 2 leaves 100 from the
  // file, the last being L100.
  ASSERT_EQ(words.words.size(), 102u);
  EXPECT_EQ(words.words[101], "L100");
}

// A line that is neither Shift-JIS nor UTF-8 is named with the table.
TEST(WordListFileTest, ADamagedDoubleByteCharacterStopsTheRun) {
  test::TempDir dir;
  // 0x82 opens a double-byte character but 0x20 cannot end one, and 0x82 cannot start a UTF-8
  // character either, so both decodings fail.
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

// A dictionary with each kind of line: comments, blanks of every kind between
// and around the fields, readings in every kana form, a written form with a
// space inside it, a reading given twice.
const std::string kDictionary =
    "# 人名\r\n"
    "\r\n"
    "すずき\t鈴木\r\n"
    "  ハナコ　　花子　\n"
    "ｶﾞｯｺｰ ガッコー スタジオ\r\n"
    "ヴィーナス ヴィーナス\r\n"
    "すずき 鶴木\r\n";

TEST(UserDictionaryFileTest, PairsInEitherEncoding) {
  // The same text once in Shift-JIS and once in UTF-8 behind a byte-order mark. The mark stands
  // before the # of the first line, which must still pass as a comment.
  const std::string encodings[] = {test::sjis(kDictionary), "\xEF\xBB\xBF" + kDictionary};
  for (const std::string& bytes : encodings) {
    test::TempDir dir;
    dir.write("KVT-D.TBL", bytes);
    UserDictionary dictionary;
    ASSERT_TRUE(loadUserDictionaryFile(dir.file("KVT-D.TBL"), dictionary, {}));
    // Five lines give a pair, but すずき comes twice and its first written form, 鈴木, is the one kept.
    EXPECT_EQ(dictionary.size(), 4u);
    const std::pair<const char*, const char*> found[] = {
        {"すずき", "鈴木"},
        {"はなこ", "花子"},
        {"がっこー", "ガッコー スタジオ"},
        {"ヴぃーなす", "ヴィーナス"},
    };
    // The lookups use hiragana although the file spells these readings in full-width or half-width
    // katakana; ヴ stays katakana because Shift-JIS has no hiragana for it.
    for (const auto& [reading, written] : found) {
      const SjisString* print = dictionary.find(test::sjis(reading));
      ASSERT_NE(print, nullptr) << reading;
      EXPECT_EQ(*print, test::sjis(written)) << reading;
    }
    EXPECT_FALSE(loadUserDictionaryFile(dir.file("none.tbl"), dictionary, {}));
  }
}

TEST(UserDictionaryFileTest, AtMost1000PairsAreRead) {
  // Readings of two hiragana each, all different; the comments do not count.
  const auto reading = [](int i) {
    // Counts in base 64 from 0x829F, the first hiragana: 999 gives digits 15 and 39, and 1000
    // gives 15 and 40. The second byte never exceeds 0xDE, so each character remains a hiragana.
    return std::string{'\x82', static_cast<char>(0x9F + i / 64), '\x82',
                       static_cast<char>(0x9F + i % 64)};
  };
  std::string table = "#\r\n";
  // Runs to 1000 inclusive, one pair more than the limit, so the last reading must be missing.
  for (int i = 0; i <= 1000; ++i) table += reading(i) + " x\r\n#\r\n";
  test::TempDir dir;
  dir.write("KVT-D.TBL", table);
  UserDictionary dictionary;
  loadUserDictionaryFile(dir.file("KVT-D.TBL"), dictionary, {});
  EXPECT_EQ(dictionary.size(), 1000u);
  EXPECT_NE(dictionary.find(reading(999)), nullptr);
  EXPECT_EQ(dictionary.find(reading(1000)), nullptr);
}

struct BadDictionary {
  std::string bytes;
  std::string subject;  // the table's line
  std::string cause;
};

TEST(UserDictionaryFileTest, ALineThatIsNoPairStopsTheRunNamingIt) {
  // The comment in the first case still counts as a line, hence :2. The long line has 3 + 255 =
  // 258 bytes in Shift-JIS. The last case fails while the table is decoded, before any line is
  // split into a pair.
  const BadDictionary cases[] = {
      {test::sjis("# 名\r\nすずき\r\n"), ":2", "読みの後に表記がありません"},
      {test::sjis("すずき 鈴木\r\n鈴木 すずき\r\n"), ":2", "読みにかな以外の文字があります"},
      {test::sjis("ABC 鈴木\r\n"), ":1", "読みにかな以外の文字があります"},
      {test::sjis("す ") + std::string(255, 'x') + "\r\n", ":1", "行が 256 バイトを超えています"},
      {"\x82\xB7 \x82\x20\r\n", ":1", "UTF-8 でもシフトJISでもありません"},
  };
  for (const BadDictionary& bad : cases) {
    SCOPED_TRACE(bad.subject + " " + bad.cause);
    test::TempDir dir;
    dir.write("KVT-D.TBL", bad.bytes);
    UserDictionary dictionary;
    try {
      loadUserDictionaryFile(dir.file("KVT-D.TBL"), dictionary, {});
      FAIL() << "no error";
    } catch (const KvtError& e) {
      EXPECT_EQ(e.fault(), Fault::General);
      EXPECT_EQ(e.subject(), dir.file("KVT-D.TBL") + bad.subject);
      // The causes are written in UTF-8 here but carried in Shift-JIS by the error.
      EXPECT_EQ(e.cause(), test::sjis(bad.cause));
    }
    // Pairs are gathered in a copy that replaces the dictionary only after the last line has
    // passed; the second case, with a good first line, depends on this.
    EXPECT_TRUE(dictionary.empty());  // not even the pairs before the bad line
  }
}

}  // namespace
}  // namespace kvt

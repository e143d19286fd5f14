// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/symbol_substitution.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kvt {
namespace {

struct Case {
  const char* input;
  const char* expected;
};

SjisString substituted(const SymbolPairTable& table, std::string line,
                       OutputMode mode = OutputMode::HiraganaText) {
  substituteSymbols(line, table, mode);
  return line;
}

SymbolPairTable builtInTable() {
  SymbolPairTable table;
  loadBuiltInPairs(table);
  return table;
}

SymbolPairTable tableWith(const std::vector<SymbolPair>& filePairs) {
  SymbolPairTable table = builtInTable();
  table.pairs.insert(table.pairs.end(), filePairs.begin(), filePairs.end());
  return table;
}

TEST(LoadBuiltInPairsTest, ReplacesTheTableWithThirtyTwoPairs) {
  SymbolPairTable table;
  table.pairs.push_back({"X", "Y"});
  loadBuiltInPairs(table);
  ASSERT_EQ(table.pairs.size(), 32u);
  EXPECT_EQ(table.pairs[0].brailleSequence, "--");
  EXPECT_EQ(table.pairs[31].brailleSequence, ",55 ");
}

// One row per built-in pair, in the pairs' numbered order; the appended space
// shows where a pair consumed it.
TEST(SubstituteSymbolsTest, EachBuiltInPair) {
  const Case cases[] = {
      {"A--B",
       "A\x81\x60"
       "B "},                        // 1 ～
      {"A 33 B", "A \x81\x7C B "},   // 2 －
      {"A 33O B", "A \x81\xA8 B "},  // 3 →
      {"A [33 B", "A \x81\xA9 B "},  // 4 ←
      {";D,C", "\x81\x8E "},         // 5 ℃
      {"A [33O B",
       "A\x81\xA9\x81\xA8"
       "B "},  // 6 ←→ without the spaces
      {";7A",
       "\x81\x73"
       "A "},                 // 7 《
      {"A72", "A\x81\x74 "},  // 8 》
      {";;-A",
       ";\x81\x77"
       "A "},                         // 9 『
      {"A-2", "A\x81\x78 "},          // 10 』
      {"59", "\x81\x7D "},            // 11 ±
      {"A99", "A\x81\xA6"},           // 12 ※, the appended space consumed
      {"A55", "A\x81\x99"},           // 13 ☆
      {"A,5", "A\x81\x7B"},           // 14 ＋
      {"*#A", "\x81\x7E#A "},         // 15 ×#
      {"//#A", "\x81\x80#A "},        // 16 ÷#
      {"66", "\x81\x85 "},            // 17 ≦
      {"44", "\x81\x86 "},            // 18 ≧
      {"\"Z", "\x81\x9B "},           // 19 ○
      {"\"(", "\x81\xA2 "},           // 20 △
      {"\"Y", "\x81\xA0 "},           // 21 □
      {"\"=", "\x81\x7E "},           // 22 ×
      {";MM%", ";MM#C "},             // 23
      {";M<", ";M#B "},               // 24
      {";CM<", ";CM#B "},             // 25
      {",H2", ",H#B "},               // 26
      {",O2", ",O#B "},               // 27
      {"CO2", "CO#B "},               // 28
      {"CO3", "CO#C "},               // 29
      {"A,9", "A\x81\x7C"},           // 30 －
      {"A,99", "A\x81\x7C\x81\x7C"},  // 31 －－, not ,※
      {"A,55", "A\x81\x7B\x81\x7B"},  // 32 ＋＋, not ,☆
  };
  const SymbolPairTable table = builtInTable();
  for (const Case& c : cases) EXPECT_EQ(substituted(table, c.input), c.expected) << c.input;
}

TEST(SubstituteSymbolsTest, OrderAndRepeats) {
  const Case cases[] = {
      {"[0LRU", "[0LRU "},            // nothing to replace: only the space
      {"----", "\x81\x60\x81\x60 "},  // every occurrence
      // The space of the first " － " forms the next " 33 ".
      {"A 33 33 B", "A \x81\x7C \x81\x7C B "},
      // Pair 1 takes "--" before pair 9 (";-") or 10 ("-2") is tried.
      {";--2",
       ";\x81\x60"
       "2 "},
      {"99 99", "\x81\xA6\x81\xA6"},  // pair 12 twice
      // Pair 31 is tried before pair 12, which would leave ",※※".
      {",99 99", "\x81\x7C\x81\x7C\x81\xA6"},
      // Pair 23 forms the "CO2" of pair 28, which the line did not hold before.
      {";MM%O2", ";MM#CO#B "},
  };
  const SymbolPairTable table = builtInTable();
  for (const Case& c : cases) EXPECT_EQ(substituted(table, c.input), c.expected) << c.input;
}

TEST(SubstituteSymbolsTest, NothingForHalfKatakanaOrAnEmptyLine) {
  const SymbolPairTable table = builtInTable();
  EXPECT_EQ(substituted(table, "A99", OutputMode::HalfKatakana), "A99");
  EXPECT_EQ(substituted(table, ""), "");
  EXPECT_EQ(substituted(table, "A99", OutputMode::Ichitaro), "A\x81\xA6");
}

TEST(SubstituteSymbolsTest, FilePairsComeAfterTheBuiltInOnesInTheirOrder) {
  const SymbolPairTable table = tableWith({{"-2", "Q"}, {"AB", "C"}, {"CD", "E"}});
  EXPECT_EQ(substituted(table, "X-2"), "X\x81\x78 ");  // pair 10 took the bytes
  EXPECT_EQ(substituted(table, "ABD"), "E ");          // "AB" made "CD", applied next
}

TEST(SubstituteSymbolsTest, FilePairsThatCouldRepeatForEverStop) {
  struct StallCase {
    SymbolPair pair;
    const char* input;
    const char* expected;
  };
  const StallCase cases[] = {
      // An empty sequence is never applied.
      {{"", "X"}, "AB", "AB "},
      // A print text holding its sequence: the search goes on after the insertion.
      {{"A", "AA"}, "BAB", "BAAB "},
      {{"A", "AA"}, "AAA", "AAAAAA "},
      {{"AB", "XABY"}, "ABAB", "XABYXABY "},
      // AB -> BBAA keeps re-forming AB: at most 4 replacements for the 4 bytes of
      // "ABB " (the appended space included), each from the start of the line.
      {{"AB", "BBAA"}, "ABB", "BBBBABBAAAA "},
      // A pair whose replacements end by themselves is applied to the end, with
      // occurrences formed by earlier replacements found as from the start.
      {{"AB", "B"}, "AAB", "B "},
      {{"AB", "BBAA"}, "XAB AB", "XBBAA BBAA "},
  };
  for (const StallCase& c : cases) {
    EXPECT_EQ(substituted(tableWith({c.pair}), c.input), c.expected)
        << c.pair.brailleSequence << " -> " << c.pair.printText << " on " << c.input;
  }
}

// Long lines are one pass per pair, not a restart per replacement (no time is
// measured; a quadratic pass would not finish within the test's time limit).
TEST(SubstituteSymbolsTest, LongLinesFinish) {
  std::string dashes(2'000'000, '-');
  substituteSymbols(dashes, builtInTable(), OutputMode::HiraganaText);
  ASSERT_EQ(dashes.size(), 2'000'001u);
  EXPECT_EQ(dashes.substr(0, 4), "\x81\x60\x81\x60");
  EXPECT_EQ(dashes.substr(dashes.size() - 3), "\x81\x60 ");

  // Every replacement of AB -> B forms the next AB just before it.
  std::string line = std::string(200'000, 'A') + "B";
  substituteSymbols(line, tableWith({{"AB", "B"}}), OutputMode::HiraganaText);
  EXPECT_EQ(line, "B ");
}

// The documented loop, literally: each search from the start of the line, with
// the bounds that keep table pairs from repeating for ever.
std::string referenceApply(std::string line, const SymbolPair& pair, bool bounded) {
  const std::string& s = pair.brailleSequence;
  const std::string& r = pair.printText;
  if (s.empty()) return line;
  const bool afterInsertion = bounded && r.find(s) != std::string::npos;
  const std::size_t limit = line.size();
  std::size_t from = 0;
  for (std::size_t count = 0; !bounded || count < limit; ++count) {
    const std::size_t p = line.find(s, afterInsertion ? from : 0);
    if (p == std::string::npos) break;
    line = line.substr(0, p) + r + line.substr(p + s.size());
    from = p + r.size();
  }
  return line;
}

// The byte cursor against the literal loop on many small random lines and pairs
// (a fixed seed, so a failure repeats).
TEST(SubstituteSymbolsTest, CursorMatchesTheRepeatFromStartLoop) {
  std::mt19937 random(20240401);
  auto text = [&](const char* alphabet, int minLength, int maxLength) {
    std::string out;
    const int length = std::uniform_int_distribution<int>(minLength, maxLength)(random);
    const std::string_view letters(alphabet);
    for (int k = 0; k < length; ++k) {
      out += letters[std::uniform_int_distribution<std::size_t>(0, letters.size() - 1)(random)];
    }
    return out;
  };
  const SymbolPairTable builtIn = builtInTable();
  const int order[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 29, 30, 31, 11, 12,
                       13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};
  for (int round = 0; round < 3000; ++round) {
    const std::vector<SymbolPair> filePairs = {{text("AB", 1, 3), text("AB-", 0, 4)},
                                               {text("AB-", 0, 2), text("AB", 0, 3)}};
    const std::string input = text("AB-9, 3", 1, 14);
    std::string expected = input + " ";
    for (int index : order) expected = referenceApply(expected, builtIn.pairs[index], false);
    for (const SymbolPair& pair : filePairs) expected = referenceApply(expected, pair, true);
    ASSERT_EQ(substituted(tableWith(filePairs), input), expected)
        << '"' << input << "\" with " << filePairs[0].brailleSequence << "->"
        << filePairs[0].printText << ", " << filePairs[1].brailleSequence << "->"
        << filePairs[1].printText;
  }
}

// Consecutive pairs that one pass applies together, and the cases that must
// end such a group; each expected line is what applying the pairs one after
// the other gives. k1, k2 and k3 are kanji whose bytes occur in no sequence.
TEST(SubstituteSymbolsTest, PairsAppliedTogetherGiveTheSequentialResult) {
  const std::string k1 = "\x88\x9F", k2 = "\x88\xA0", k3 = "\x88\xA1";
  struct GroupCase {
    std::vector<SymbolPair> pairs;
    std::string input;
    std::string expected;
  };
  const GroupCase cases[] = {
      // Pairs that cannot interfere, each replaced wherever it occurs.
      {{{"KA", k1}, {"KB", k2}, {"LA", k3}}, "KAKBLAKAX", k1 + k2 + k3 + k1 + "X "},
      // A self-overlapping sequence is replaced leftmost first.
      {{{"AA", k1}, {"BB", k2}}, "AAABBB", k1 + "A" + k2 + "B "},
      // A repeated sequence: the first pair takes every occurrence.
      {{{"AB", k1}, {"AB", k2}, {"AC", k3}}, "ABAC", k1 + k3 + " "},
      // A sequence holding an earlier one can no longer occur.
      {{{"B", k1}, {"AB", k2}}, "ABB", "A" + k1 + k1 + " "},
      // A later sequence that reaches into an earlier one: "BC" goes first and
      // leaves no "AB", though "AB" starts first.
      {{{"BC", k1}, {"AB", k2}}, "ABC", "A" + k1 + " "},
      {{{"AB", k1}, {"BA", k2}}, "BAB", "B" + k1 + " "},
      // Overlaps in which the earlier pair wins anyway.
      {{{"AB", k1}, {"BC", k2}}, "ABCBC", k1 + "C" + k2 + " "},
      {{{"AB", k1}, {"A", k2}}, "AAB", k2 + k1 + " "},
      {{{"ABC", k1}, {"B", k2}}, "ABCB", k1 + k2 + " "},
      // A sequence holding an earlier one: "B" first, so "ABC" is gone.
      {{{"B", k1}, {"ABC", k2}}, "ABC", "A" + k1 + "C "},
      // A print text whose trail byte (0x43, 'C') forms a later pair's sequence.
      {{{"AB", "\x81\x43"}, {"CD", k1}}, "ABD", "\x81" + k1 + " "},
      // A print text holding a byte of an earlier pair's sequence.
      {{{"CD", k1}, {"AB", "C"}}, "ABD", "CD "},
      // An empty print text joins its neighbours into a later sequence.
      {{{"AB", ""}, {"CD", k1}}, "CABD", k1 + " "},
      {{{"KA", k1}, {"AB", ""}, {"CD", k2}}, "CABD", k2 + " "},
      // A print text that re-forms its own sequence: each search from the start.
      {{{"AB", "BX"}, {"KC", k1}}, "AABKC", "BXX" + k1 + " "},
      // Pairs that form their own sequence again keep their own rules: AB -> BBAA
      // at most 6 times, the bytes of the line at its turn.
      {{{"KA", k1}, {"AB", "BBAA"}, {"KB", k2}}, "KAABB", k1 + "BBBBBBABBAAAAAA "},
      {{{"KA", k1}, {"A", "AA"}, {"KB", k2}}, "KAAKB", k1 + "AA" + k2 + " "},
      // A file pair next to the built-in ones: "-2" (pair 10) is tried first.
      {{{"2X", k1}, {"QR", k2}}, "-2XQR", "\x81\x78X" + k2 + " "},
  };
  for (const GroupCase& c : cases) {
    std::string pairs;
    for (const SymbolPair& pair : c.pairs) pairs += pair.brailleSequence + " ";
    EXPECT_EQ(substituted(tableWith(c.pairs), c.input), c.expected) << pairs << "on " << c.input;
  }
}

// Many file pairs against the literal loop: sequences that may overlap, repeat
// or contain one another, print texts of kanji (bytes in no sequence) and some
// of cells, so that pairs are applied together in some runs and not in others.
TEST(SubstituteSymbolsTest, ManyPairsMatchTheRepeatFromStartLoop) {
  std::mt19937 random(20240402);
  auto below = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  auto text = [&](std::string_view letters, std::size_t minLength, std::size_t maxLength) {
    std::string out;
    const std::size_t length = minLength + below(maxLength - minLength + 1);
    for (std::size_t k = 0; k < length; ++k) out += letters[below(letters.size())];
    return out;
  };
  const std::string_view kanji[] = {"\x88\x9F", "\x88\xA0", "\x93\xFA", "\x81\x60"};
  auto printText = [&](std::string_view letters) {
    switch (below(8)) {
      case 0:
        return text(letters, 0, 3);  // may form or join sequences
      case 1:
        return std::string("\x81\x43");  // a trail byte that is the cell 'C'
      default: {
        std::string out;
        for (std::size_t n = 1 + below(2); n > 0; --n) out += kanji[below(std::size(kanji))];
        return out;
      }
    }
  };
  const SymbolPairTable builtIn = builtInTable();
  const int order[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 29, 30, 31, 11, 12,
                       13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};
  for (int round = 0; round < 4000; ++round) {
    // Few letters make overlaps and repeats common; more of them meet the built-in pairs.
    const std::string_view letters = round % 2 == 0 ? "ABC" : "ABCD-2 ";
    std::vector<SymbolPair> filePairs(1 + below(8));
    for (SymbolPair& pair : filePairs) pair = {text(letters, 1, 3), printText(letters)};
    const std::string input = text(round % 2 == 0 ? "ABC " : "ABCD-2; ", 1, 20);
    std::string expected = input + " ";
    for (int index : order) expected = referenceApply(expected, builtIn.pairs[index], false);
    for (const SymbolPair& pair : filePairs) expected = referenceApply(expected, pair, true);
    std::string pairs;
    for (const SymbolPair& pair : filePairs) {
      pairs += pair.brailleSequence + "->" + pair.printText + " ";
    }
    ASSERT_EQ(substituted(tableWith(filePairs), input), expected)
        << '"' << input << "\" with " << pairs;
  }
}

// Bytes of a substituted line found again in the line given: a print text
// stands for its sequence, the appended space for the end of the line.
TEST(SubstitutionLogTest, MapsBytesBackToTheLineGiven) {
  struct Case {
    std::string line;
    std::string cells;  // of the result, looked for after the first print symbol
    std::size_t first;  // where they stood in `line`
  };
  const Case cases[] = {
      {"@A", "@A", 0},          // nothing replaced
      {"--@A", "@A", 2},        // ～ before
      {"--*--@A", "@A", 5},     // two replacements of one pair
      {";7-2*7@A", "@A", 6},    // 《 and 』
      {"CO2@A", "@A", 3},       // a print text of cells: CO#B
      {" 33O @A", "@A", 5},     // → with its spaces
  };
  SymbolPairTable table;
  loadBuiltInPairs(table);
  SymbolSubstituter substituter(table, OutputMode::HiraganaText);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SjisString line = c.line;
    SubstitutionLog log;
    substituter.substitute(line, &log);
    const std::size_t at = line.rfind(c.cells);
    ASSERT_NE(at, SjisString::npos) << line;
    std::vector<SpotNote> notes = {{SpotKind::UnreadSymbol, at, at + c.cells.size()},
                                   {SpotKind::UnreadSymbol, line.size() - 1, line.size()}};
    log.mapBack(notes.begin(), notes.end());
    EXPECT_EQ(notes[0].first, c.first);
    EXPECT_EQ(notes[0].end, c.first + c.cells.size());
    EXPECT_EQ(notes[1].first, c.line.size());  // the appended space
  }
  // Cells inside a print text stand for the whole sequence it replaced.
  SjisString line = "CO2";
  SubstitutionLog log;
  substituter.substitute(line, &log);
  ASSERT_EQ(line, "CO#B ");
  std::vector<SpotNote> notes = {{SpotKind::UnreadSymbol, 2, 3}};
  log.mapBack(notes.begin(), notes.end());
  EXPECT_EQ(notes[0].first, 0u);
  EXPECT_EQ(notes[0].end, 3u);
}

// A log that would hold more edits than it may is given up; the line is
// substituted all the same.
TEST(SubstitutionLogTest, GivesUpPastItsLimit) {
  SymbolPairTable table;
  loadBuiltInPairs(table);
  SymbolSubstituter substituter(table, OutputMode::HiraganaText);
  SjisString expected = "--*--*--@A";
  substituter.substitute(expected, nullptr);
  for (const std::size_t limit : {std::size_t{2}, std::size_t{3}}) {
    SCOPED_TRACE(limit);
    SjisString line = "--*--*--@A";
    SubstitutionLog log;
    log.limitEdits(limit);
    substituter.substitute(line, &log);
    EXPECT_EQ(line, expected);
    EXPECT_EQ(log.complete(), limit == 3);
  }
}

}  // namespace
}  // namespace kvt

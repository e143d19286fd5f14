// SPDX-License-Identifier: GPL-3.0-or-later
// Seeded generators of NABCC Braille text for the benchmarks: realistic
// Japanese Braille lines, and the hostile shapes that would expose a per-line
// operation that is not linear in the line's length.
//
// The output depends only on the seed: the generator draws from std::mt19937,
// whose sequence the C++ standard fixes, and maps the draws itself instead of
// using the library's distributions, whose results differ between libraries.
#ifndef KVT_BENCH_CORPUS_H_
#define KVT_BENCH_CORPUS_H_

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kvt::bench {

inline constexpr std::uint32_t kDefaultSeed = 20240611;

class BrailleTextGenerator {
 public:
  explicit BrailleTextGenerator(std::uint32_t seed = kDefaultSeed) : rng_(seed) {}

  // One physical line of a Braille document, without its line end: a body line,
  // an indented heading, a paragraph start or an empty line. Lines stay within
  // the 32 cells of a Braille page line, as a transcriber writes them.
  std::string documentLine();

  // Body text of at least `cells` cells (words, numbers, Latin, symbols), no indent.
  std::string bodyText(std::size_t cells);

  // One word: kana cells with voicing, contraction and long-vowel cells.
  std::string kanaWord();

  // Uniform integer in [0, n). REQUIRES: n > 0.
  std::uint32_t below(std::uint32_t n);
  bool chance(std::uint32_t percent) { return below(100) < percent; }
  char pick(std::string_view cells) {
    return cells[below(static_cast<std::uint32_t>(cells.size()))];
  }

 private:
  std::string numberToken();
  std::string latinToken();
  void appendSyllable(std::string& out);

  std::mt19937 rng_;
  std::string queued_;  // a heading's continuation line, returned next
};

// A file to convert and what it needs around it.
struct Shape {
  std::string name;             // file stem, also the label in the report
  std::string description;      // one line for the report
  std::string switches;         // kvt switches for the run, e.g. "-T"
  std::string baseline;         // switches of the realistic run it is compared with
  std::string content;          // the input file's bytes
  std::string symbolTable;      // "KVT-B.TBL" to put beside it, empty for none
  std::string wordTable;        // "KVT-M.TBL" to put beside it, empty for none
  std::size_t longestLine = 0;  // longest logical line (after joining), in bytes
};

// The realistic corpus of about `bytes` bytes: documentLine() lines with CR LF.
Shape realisticCorpus(std::size_t bytes, std::uint32_t seed = kDefaultSeed);

// The hostile shapes. `bytes` is the size of the shapes that repeat a unit;
// the two single-line shapes are `singleLineBytes` long.
std::vector<Shape> adversarialShapes(std::size_t bytes, std::size_t singleLineBytes,
                                     std::uint32_t seed = kDefaultSeed);

// Realistic body lines, each of about `cells` cells, for the micro-benchmarks.
std::vector<std::string> sampleLines(std::size_t count, std::size_t cells,
                                     std::uint32_t seed = kDefaultSeed);

// Longest logical line of a NABCC file as kvt reads and joins it: lines end at
// CR LF, CR or LF, and lines indented 4 to 12 take the following lines
// indented 2 or 4 more.
std::size_t longestLogicalLine(std::string_view content);

}  // namespace kvt::bench

#endif  // KVT_BENCH_CORPUS_H_

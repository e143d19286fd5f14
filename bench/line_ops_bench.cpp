// SPDX-License-Identifier: GPL-3.0-or-later
// Micro-benchmarks of the per-line operations, in bytes of input per second.
// The "Realistic" cases run over a few thousand page-width lines; the "Long"
// cases run one line of growing length, so a rate that falls as the line
// grows shows an operation that is not linear in the line's length.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corpus.h"
#include "input/line_cleanup.h"
#include "input/symbol_substitution.h"
#include "output/line_shaping.h"
#include "translate/braille_translator.h"
#include "translate/code_tables.h"
#include "translate/kana_convert.h"
#include "translate/line_translator.h"
#include "translate/spelling_rules.h"

namespace {

using kvt::HalfWidthMode;
using kvt::OutputMode;

// The realistic lines at each stage of the per-line road.
struct Stages {
  std::vector<std::string> braille;      // as read
  std::vector<std::string> substituted;  // after prepareLine and substituteSymbols
  std::vector<std::string> halfWidth;    // translateBrailleLine output
  std::vector<std::string> hiragana;     // translateLine, HiraganaText
  std::vector<std::string> ichitaro;     // translateLine, Ichitaro
  kvt::SymbolPairTable table;
  // Nothing is added to this list, so the benchmarks that take it run with a default-constructed
  // one.
  kvt::WordList words;
  // Counts line contents only, since the stored lines carry no line ends. Each benchmark passes
  // the stage it reads, so its rate refers to the input of that operation and not to the Braille
  // it came from.
  std::int64_t bytes(const std::vector<std::string>& lines) const {
    std::int64_t n = 0;
    for (const auto& l : lines) n += static_cast<std::int64_t>(l.size());
    return n;
  }
};

// Runs the sample lines through the operations once, on the first call, and hands every caller the
// same read-only result. Benchmarks call it before their timing loop, which keeps this work out of
// the measured time.
const Stages& stages() {
  static const Stages s = [] {
    Stages st;
    kvt::loadBuiltInPairs(st.table);
    st.braille = kvt::bench::sampleLines(4096, 30);
    kvt::TranslationOptions hiragana;
    hiragana.outputMode = OutputMode::HiraganaText;
    // Left at its defaults, which stand for Ichitaro output.
    kvt::TranslationOptions ichitaro;
    for (const auto& line : st.braille) {
      std::string sub = line;
      kvt::prepareLine(sub);
      kvt::substituteSymbols(sub, st.table, OutputMode::HiraganaText);
      // Cleared again before each of the three translations, so that every one starts from the
      // same state and no sample line depends on the line before it.
      bool carry = false;
      st.halfWidth.push_back(kvt::translateBrailleLine(sub, carry, kvt::kGreekCellOrder));
      carry = 0;
      st.hiragana.push_back(
          kvt::translateLine(sub, carry, hiragana, st.words, kvt::kGreekCellOrder));
      carry = 0;
      st.ichitaro.push_back(
          kvt::translateLine(sub, carry, ichitaro, st.words, kvt::kGreekCellOrder));
      // Moved only now, because all three translations above read it.
      st.substituted.push_back(std::move(sub));
    }
    return st;
  }();
  return s;
}

// One line of at least `bytes` bytes made of realistic lines joined by spaces.
std::string longBrailleLine(std::size_t bytes) {
  // Joins whole sample lines, starting over after the last, so the result overshoots a little and
  // ends in a space. A sample line has at least 30 cells, 31 bytes with its space: 33 of them may
  // give only 1,023 bytes, so a request for 1,024 takes at most 34.
  std::string line;
  const auto& lines = stages().braille;
  for (std::size_t i = 0; line.size() < bytes; ++i) {
    line += lines[i % lines.size()];
    line += ' ';
  }
  return line;
}

// Appends whole units, so the result can exceed the request: "99 " for 1,024 bytes gives 342
// units, 1,026 bytes. The unit must not be empty, or the loop would not end.
std::string repeated(std::string_view unit, std::size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += unit;
  return s;
}

// The substituters below are made once, as a run makes its own.
void BM_PrepareAndSubstitute_Realistic(benchmark::State& state) {
  const Stages& s = stages();
  kvt::SymbolSubstituter substituter(s.table, OutputMode::HiraganaText);
  for (auto _ : state) {
    for (const auto& line : s.braille) {
      // Both operations edit the string in place, so each pass needs a fresh copy; the cost of
      // copying is part of the measured time.
      std::string l = line;
      kvt::prepareLine(l);
      substituter.substitute(l);
      benchmark::DoNotOptimize(l.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * s.bytes(s.braille));
}
BENCHMARK(BM_PrepareAndSubstitute_Realistic);

// The corpus's table-pairs shape: 68 "KVT-B.TBL" pairs, about 15 of which fire
// in each line.
void BM_Substitute_TablePairs(benchmark::State& state) {
  // Static because the library may call this function several times while it settles the iteration
  // count, and building the shapes is slow: the tilde-pairs shape alone holds a line of 2,000,002
  // bytes, whatever size is asked for. The name compared below must be one that adversarialShapes
  // gives, as the result of the search is dereferenced directly.
  static const auto shape = [] {
    std::vector<kvt::bench::Shape> shapes = kvt::bench::adversarialShapes(1 << 18, 1 << 10);
    return *std::find_if(shapes.begin(), shapes.end(), [](const kvt::bench::Shape& shape) {
      return shape.name == "table-pairs";
    });
  }();
  // Splits at CR LF and copies each line out. Text after the last CR LF would be dropped, but both
  // strings passed here end with one.
  auto linesOf = [](std::string_view text) {
    std::vector<std::string> lines;
    for (std::size_t end; (end = text.find("\r\n")) != std::string_view::npos;) {
      lines.emplace_back(text.substr(0, end));
      text.remove_prefix(end + 2);
    }
    return lines;
  };
  const std::vector<std::string> lines = linesOf(shape.content);
  const std::vector<std::string> tableLines = linesOf(shape.symbolTable);
  kvt::SymbolPairTable table;
  kvt::loadBuiltInPairs(table);
  for (std::size_t k = 0; k + 1 < tableLines.size(); k += 2) {
    table.pairs.push_back({tableLines[k], tableLines[k + 1]});
  }
  kvt::SymbolSubstituter substituter(table, OutputMode::HiraganaText);
  std::string l;
  std::int64_t bytes = 0;
  for (const auto& line : lines) bytes += static_cast<std::int64_t>(line.size());
  for (auto _ : state) {
    for (const auto& line : lines) {
      // Assigning to a string that outlives the loop can reuse its storage, so this case pays less
      // for copying than those that construct a new string per line.
      l = line;
      substituter.substitute(l);
      benchmark::DoNotOptimize(l.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_Substitute_TablePairs);

void BM_TranslateBrailleLine_Realistic(benchmark::State& state) {
  const Stages& s = stages();
  for (auto _ : state) {
    // Starts clear on every pass and then runs on from line to line, as in a document; stages()
    // instead clears it for each line.
    bool carry = false;
    for (const auto& line : s.substituted) {
      benchmark::DoNotOptimize(kvt::translateBrailleLine(line, carry, kvt::kGreekCellOrder));
    }
  }
  state.SetBytesProcessed(state.iterations() * s.bytes(s.substituted));
}
BENCHMARK(BM_TranslateBrailleLine_Realistic);

void BM_PostProcessKana_Realistic(benchmark::State& state) {
  const Stages& s = stages();
  for (auto _ : state) {
    for (const auto& line : s.halfWidth) {
      std::string l = line;
      kvt::postProcessKana(l, s.words);
      benchmark::DoNotOptimize(l.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * s.bytes(s.halfWidth));
}
BENCHMARK(BM_PostProcessKana_Realistic);

void BM_TranslateLine_Realistic(benchmark::State& state) {
  const Stages& s = stages();
  kvt::TranslationOptions settings;
  // The benchmark argument is cast straight to the enum, so the range registered below and the
  // labels must follow the order of the OutputMode values.
  settings.outputMode = static_cast<OutputMode>(state.range(0));
  for (auto _ : state) {
    bool carry = false;
    for (const auto& line : s.substituted) {
      benchmark::DoNotOptimize(
          kvt::translateLine(line, carry, settings, s.words, kvt::kGreekCellOrder));
    }
  }
  state.SetBytesProcessed(state.iterations() * s.bytes(s.substituted));
  state.SetLabel(state.range(0) == 0   ? "Ichitaro"
                 : state.range(0) == 1 ? "HiraganaText"
                                       : "HalfKatakana");
}
// DenseRange includes both ends: arguments 0, 1 and 2.
BENCHMARK(BM_TranslateLine_Realistic)->DenseRange(0, 2);

void BM_ToHalfKatakana_Realistic(benchmark::State& state) {
  const Stages& s = stages();
  for (auto _ : state) {
    for (const auto& line : s.hiragana) benchmark::DoNotOptimize(kvt::toHalfKatakana(line));
  }
  state.SetBytesProcessed(state.iterations() * s.bytes(s.hiragana));
}
BENCHMARK(BM_ToHalfKatakana_Realistic);

void BM_ToFullHiragana_Realistic(benchmark::State& state) {
  const Stages& s = stages();
  for (auto _ : state) {
    for (const auto& line : s.halfWidth) {
      benchmark::DoNotOptimize(kvt::toFullHiragana(line, HalfWidthMode::None));
    }
  }
  state.SetBytesProcessed(state.iterations() * s.bytes(s.halfWidth));
}
BENCHMARK(BM_ToFullHiragana_Realistic);

void BM_ToFullKatakana_Realistic(benchmark::State& state) {
  const Stages& s = stages();
  for (auto _ : state) {
    for (const auto& line : s.halfWidth) benchmark::DoNotOptimize(kvt::toFullKatakana(line));
  }
  state.SetBytesProcessed(state.iterations() * s.bytes(s.halfWidth));
}
BENCHMARK(BM_ToFullKatakana_Realistic);

void BM_ShapeOutputLine_Realistic(benchmark::State& state) {
  const Stages& s = stages();
  // Shared by all passes, so the recorded text keeps growing. The limit of 67,108,864 is tested
  // only between passes, so one pass may run beyond it.
  kvt::AttributeRunList runs;
  for (auto _ : state) {
    // A fresh list now and then, so that its temporary file stays small.
    if (runs.textLength() > (std::int64_t{1} << 26)) runs = kvt::AttributeRunList{};
    for (const auto& line : s.ichitaro) {
      std::string l = line;
      kvt::shapeOutputLine(l, runs);
      benchmark::DoNotOptimize(l.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * s.bytes(s.ichitaro));
}
BENCHMARK(BM_ShapeOutputLine_Realistic);

// --- One long line ---------------------------------------------------------

constexpr std::int64_t kShortLine = 1 << 10;
// 4,194,304 bytes, 4,096 times the short line.
constexpr std::int64_t kLongLine = 1 << 22;

void BM_Substitute_Long(benchmark::State& state) {
  const std::string line = longBrailleLine(static_cast<std::size_t>(state.range(0)));
  const Stages& s = stages();
  kvt::SymbolSubstituter substituter(s.table, OutputMode::HiraganaText);
  for (auto _ : state) {
    std::string l = line;
    kvt::prepareLine(l);
    substituter.substitute(l);
    benchmark::DoNotOptimize(l.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
  // The fit uses the requested size, while the rate above uses the true length, which is slightly
  // greater.
  state.SetComplexityN(state.range(0));
}
// Range takes both ends and the powers of 8 between them: 1,024, 4,096, 32,768, 262,144, 2,097,152
// and 4,194,304. Complexity then fits a growth curve to the times.
BENCHMARK(BM_Substitute_Long)->RangeMultiplier(8)->Range(kShortLine, kLongLine)->Complexity();

// Pairs 1 and 12 firing at every other cell.
void BM_Substitute_PairsEverywhere(benchmark::State& state) {
  // The second argument picks the unit. For 1,024 bytes both lines come to 1,026: "KA" and 512
  // pairs of "--", or 342 times "99 ".
  const std::string line = state.range(1) == 0
                               ? "KA" + repeated("--", static_cast<std::size_t>(state.range(0)))
                               : repeated("99 ", static_cast<std::size_t>(state.range(0)));
  const Stages& s = stages();
  kvt::SymbolSubstituter substituter(s.table, OutputMode::HiraganaText);
  for (auto _ : state) {
    std::string l = line;
    // No prepareLine comes first here, so apart from the copy only substitution is timed.
    substituter.substitute(l);
    benchmark::DoNotOptimize(l.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
  state.SetLabel(state.range(1) == 0 ? "--" : "99 ");
}
// Every size is combined with both units, which makes six runs.
BENCHMARK(BM_Substitute_PairsEverywhere)->ArgsProduct({{kShortLine, 1 << 16, kLongLine}, {0, 1}});

void BM_TranslateLine_Long(benchmark::State& state) {
  std::string line = longBrailleLine(static_cast<std::size_t>(state.range(0)));
  const Stages& s = stages();
  // Done once, outside the loop, so that only translateLine is timed. Both calls change the line,
  // and the byte count below is taken from the result.
  kvt::prepareLine(line);
  kvt::substituteSymbols(line, s.table, OutputMode::Ichitaro);
  kvt::TranslationOptions settings;  // Ichitaro: every step of translateLine
  for (auto _ : state) {
    bool carry = false;
    benchmark::DoNotOptimize(
        kvt::translateLine(line, carry, settings, s.words, kvt::kGreekCellOrder));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TranslateLine_Long)->RangeMultiplier(8)->Range(kShortLine, kLongLine)->Complexity();

// Long-vowel marks and particle wa everywhere, as in a kana file (switch Z).
void BM_PostProcessKana_MarksEverywhere(benchmark::State& state) {
  // The unit is 7 bytes: wa and a space after one mark, then after two. A request for 1,024 bytes
  // gives 147 units, 1,029 bytes.
  const std::string line =
      repeated("\xB0\xDC \xB0\xB0\xDC ", static_cast<std::size_t>(state.range(0)));
  const Stages& s = stages();
  for (auto _ : state) {
    std::string l = line;
    kvt::postProcessKana(l, s.words);
    benchmark::DoNotOptimize(l.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PostProcessKana_MarksEverywhere)
    ->RangeMultiplier(8)
    ->Range(kShortLine, kLongLine)
    ->Complexity();

void BM_ShapeOutputLine_Long(benchmark::State& state) {
  // Hiragana and katakana alternating: a new run every two characters.
  const std::string line =
      repeated("\x82\xA0\x82\xA2\x83\x41\x83\x43", static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // A new list for each iteration keeps the runs of one line from piling up on those of the
    // last; making and destroying it is timed too.
    kvt::AttributeRunList runs;
    std::string l = line;
    kvt::shapeOutputLine(l, runs);
    benchmark::DoNotOptimize(runs.textLength());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ShapeOutputLine_Long)->RangeMultiplier(8)->Range(kShortLine, kLongLine)->Complexity();

void BM_KanaConversions_Long(benchmark::State& state) {
  bool carry = false;
  // The Braille goes in as generated, without prepareLine or substitution; it only has to supply
  // kana for the conversions. The full-width text is then derived from this half-width text.
  const std::string half = kvt::translateBrailleLine(
      longBrailleLine(static_cast<std::size_t>(state.range(0))), carry, kvt::kGreekCellOrder);
  const std::string full = kvt::toFullHiragana(half, HalfWidthMode::None);
  for (auto _ : state) {
    benchmark::DoNotOptimize(kvt::toFullHiragana(half, HalfWidthMode::AlphanumericsAndSymbols));
    benchmark::DoNotOptimize(kvt::toFullKatakana(half));
    benchmark::DoNotOptimize(kvt::toHalfKatakana(full));
  }
  // Two of the three conversions read the half-width text and one reads the full-width text. With
  // 1,000 and 2,000 bytes, an iteration counts 4,000.
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(2 * half.size() + full.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_KanaConversions_Long)->RangeMultiplier(8)->Range(kShortLine, kLongLine)->Complexity();

}  // namespace

// Supplies main, which runs the cases that the BENCHMARK lines registered during static
// initialization.
BENCHMARK_MAIN();

// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/line_pipeline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "text/kvt_error.h"
#include "translate/code_tables.h"
#include "unit_support.h"

namespace kvt {
namespace {

// What a run wrote, and how it ended.
struct Result {
  std::string text;  // every written line followed by CR LF
  bool carry = false;
  std::optional<Fault> errorCode;  // of the failure
  friend bool operator==(const Result&, const Result&) = default;
};

std::ostream& operator<<(std::ostream& os, const Result& r) {
  return os << "carry " << r.carry << ", error " << (r.errorCode ? static_cast<int>(*r.errorCode) : -1) << ", " << r.text.size()
            << " bytes";
}

// Small batches, so that a few lines cross many batch boundaries.
LinePipeline::Limits smallLimits(int workers) {
  LinePipeline::Limits limits;
  limits.workers = workers;
  limits.batchBytes = 40;
  limits.batchLines = 3;
  limits.longLineBytes = 60;
  limits.startBytes = 30;  // a few lines on the calling thread first
  return limits;
}

// Pushes `lines` through a pipeline and collects what it delivers, each line
// followed by CR LF and preceded by "=" when its translation was empty. With
// `failAtWrite` > 0 the delivery fails on that line.
Result run(const std::vector<std::string>& lines, const ConversionSettings& settings,
           LinePipeline::Limits limits, int failAtWrite = 0) {
  SymbolPairTable pairs;
  loadBuiltInPairs(pairs);
  const WordList words;
  Result result;
  int writes = 0;
  std::uint64_t expectedLine = 1;
  auto deliver = [&](SjisString& line, bool empty, const LineSpan& span) {
    if (++writes == failAtWrite) throw KvtError(Fault::DiskFull, "full");
    // Lines come in input order, on the thread that pushes them.
    EXPECT_EQ(span.firstLine, expectedLine);
    expectedLine = span.lastLine + 1;
    if (empty) result.text += "=";
    result.text += line;
    result.text += "\r\n";
  };
  try {
    LinePipeline pipeline(settings, pairs, words, kGreekCellOrder, result.carry, deliver, limits);
    std::uint64_t number = 0;
    for (const std::string& line : lines) {
      ++number;
      const LineSpan span{number, number, line.size()};
      if (number % 2 != 0) {
        SjisString taken = line;
        pipeline.push(taken, false, span);
        continue;
      }
      // Every other line is read into the batch, as the converter reads; now
      // and then in two pieces with a hand-out between, as from a slow pipe.
      SjisString& text = pipeline.beginLine();
      text.append(line, 0, line.size() / 2);
      if (number % 4 == 0) pipeline.handOut();
      text.append(line, line.size() / 2);
      EXPECT_EQ(pipeline.lineLength(), line.size());
      pipeline.pushBegun(false, span);
    }
    pipeline.flush();
  } catch (const KvtError& e) {
    result.errorCode = e.fault();
  }
  return result;
}

// Lines of Braille cells rich in what links lines or empties them: the
// foreign-quotation cells, numbers, symbol pairs, blank and ruled lines, and
// now and then a line longer than a batch.
std::vector<std::string> randomLines(std::mt19937& rng, int count) {
  static const char* const kPieces[] = {"8", "0", ";", ",", "#", "A", "B", "*", "K", "--",
                                        "99 ", " ", "  ", "3", "\"", "4", ".", "O", "a"};
  std::vector<std::string> lines;
  for (int n = 0; n < count; ++n) {
    const int kind = static_cast<int>(rng() % 10);
    if (kind == 0) {
      lines.emplace_back();
    } else if (kind == 1) {
      lines.emplace_back("  ========");
    } else {
      std::string line;
      const int pieces = static_cast<int>(rng() % (kind == 2 ? 60 : 8));
      for (int p = 0; p < pieces; ++p) line += kPieces[rng() % std::size(kPieces)];
      lines.push_back(line);
    }
  }
  return lines;
}

TEST(LinePipeline, WritesWhatOneThreadWrites) {
  std::mt19937 rng(7);
  struct Form {
    OutputMode mode;
    bool cutSpaces;
  };
  const Form forms[] = {{OutputMode::HiraganaText, false},
                        {OutputMode::HiraganaText, true},
                        {OutputMode::HalfKatakana, false},
                        {OutputMode::Ichitaro, true}};
  for (int round = 0; round < 40; ++round) {
    const std::vector<std::string> lines = randomLines(rng, 1 + static_cast<int>(rng() % 60));
    for (const Form& form : forms) {
      ConversionSettings settings;
      settings.foldCase = round % 2 != 0;
      settings.outputMode = form.mode;
      settings.cutSpaces = form.cutSpaces;
      const Result alone = run(lines, settings, smallLimits(0));
      for (int workers : {1, 3}) {
        EXPECT_EQ(run(lines, settings, smallLimits(workers)), alone)
            << "round " << round << ", " << workers << " workers";
      }
    }
  }
}

// A foreign quotation left open at the end of a batch: the next batch was
// translated as if it were closed, and its first line must be done again.
TEST(LinePipeline, CarryAcrossBatches) {
  ConversionSettings settings;
  settings.outputMode = OutputMode::HiraganaText;
  const std::vector<std::string> lines = {"*8A", "B", "", "C 0*", "A"};
  const Result alone = run(lines, settings, smallLimits(0));
  LinePipeline::Limits oneLine = smallLimits(2);
  oneLine.batchLines = 1;
  oneLine.startBytes = 0;
  EXPECT_EQ(run(lines, settings, oneLine), alone);
  EXPECT_EQ(alone.text, test::sjis("かａ\r\nｂ\r\n=\r\nｃ　か\r\nあ\r\n"));
}

// Without workers a long document is not held to its end: each full batch
// goes out as it fills, so memory stays that of a batch.
TEST(LinePipeline, WithoutWorkersBatchesGoOutAsTheyFill) {
  ConversionSettings settings;
  settings.outputMode = OutputMode::HiraganaText;
  SymbolPairTable pairs;
  loadBuiltInPairs(pairs);
  const WordList words;
  bool carry = false;
  int delivered = 0;
  LinePipeline pipeline(
      settings, pairs, words, kGreekCellOrder, carry,
      [&delivered](SjisString&, bool, const LineSpan&) { ++delivered; }, smallLimits(0));
  for (std::uint64_t number = 1; number <= 7; ++number) {
    SjisString line = "AB";
    pipeline.push(line, false, LineSpan{number, number, 2});
  }
  EXPECT_EQ(delivered, 6);  // two batches of three lines
  pipeline.flush();
  EXPECT_EQ(delivered, 7);
}

// A failure stops the run where one thread would have stopped, with every
// line before it written and none after.
TEST(LinePipeline, FailuresKeepTheLinesBefore) {
  ConversionSettings kana;
  kana.kanaInput = true;
  kana.outputMode = OutputMode::HiraganaText;
  std::vector<std::string> lines(20, "\xBA\xDD");  // ｺﾝ
  lines[13] = "\x82\x20\xBA";                       // a lead byte without its trail byte
  const Result alone = run(lines, kana, smallLimits(0));
  EXPECT_TRUE(alone.errorCode.has_value());
  EXPECT_EQ(alone.text.size(), 13 * std::string("\x82\xB1\x82\xF1\r\n").size());
  EXPECT_EQ(run(lines, kana, smallLimits(3)), alone);

  ConversionSettings braille;
  braille.outputMode = OutputMode::HiraganaText;
  const std::vector<std::string> many(50, "KA");
  for (int failAt : {1, 2, 5}) {
    const Result one = run(many, braille, smallLimits(0), failAt);
    EXPECT_EQ(one.errorCode, Fault::DiskFull);
    std::size_t written = 0;
    for (std::size_t at = one.text.find("\r\n"); at != std::string::npos;
         at = one.text.find("\r\n", at + 2)) {
      ++written;
    }
    EXPECT_EQ(written, static_cast<std::size_t>(failAt - 1));
    EXPECT_EQ(run(many, braille, smallLimits(3), failAt), one) << failAt;
  }
}

}  // namespace
}  // namespace kvt

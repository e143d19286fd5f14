// SPDX-License-Identifier: GPL-3.0-or-later
// The threaded line pipeline against the same lines done on one thread: tiny
// batches, so that a few lines cross many batch boundaries, and every output
// form. Both runs must write the same bytes, leave the same carry and fail
// (if at all) with the same error, after the same lines.
//
// Input: four setting bytes, then the lines, separated by LF.
//   byte 0: bits 0-1 output form (0 hiragana, 1 half-width katakana, 2 and 3
//           batch-input), bit 2 kana input (switch Z),
//           bit 3 switch C, bit 4 switch D, bit 5 NABCC case folding
//   byte 1: lines per batch (1 to 8); byte 2: bytes per batch (4 to 256);
//   byte 3: the length above which a line is done on the reading thread; the
//           same number of bytes is done there before the batches start
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "converter/line_pipeline.h"
#include "fuzz_check.h"
#include "text/kvt_error.h"
#include "translate/code_tables.h"

namespace {

struct Outcome {
  std::string text;
  bool carry = false;
  int error = 0;  // 1 + the KvtError fault, -1 for any other exception
};

Outcome runPipeline(const std::vector<std::string>& lines, const kvt::ConversionSettings& settings,
                    kvt::LinePipeline::Limits limits) {
  kvt::SymbolPairTable pairs;
  kvt::loadBuiltInPairs(pairs);
  const kvt::WordList words;
  Outcome outcome;
  std::uint64_t expectedLine = 1;
  const auto deliver = [&](kvt::SjisString& line, bool empty, const kvt::LineSpan& span) {
    CHECK(span.firstLine == expectedLine);
    expectedLine = span.lastLine + 1;
    outcome.text += empty ? "=" : "";
    outcome.text += line + "\r\n";
  };
  try {
    kvt::LinePipeline pipeline(settings, pairs, words,
                               settings.outputMode == kvt::OutputMode::HalfKatakana
                                   ? std::string_view()
                                   : kvt::kGreekCellOrder,
                               outcome.carry, deliver, limits);
    std::uint64_t number = 0;
    for (const std::string& line : lines) {
      kvt::SjisString taken = line;
      ++number;
      pipeline.push(taken, false, kvt::LineSpan{number, number, line.size()});
    }
    pipeline.flush();
  } catch (const kvt::KvtError& e) {
    outcome.error = 1 + static_cast<int>(e.fault());
  } catch (...) {
    outcome.error = -1;
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::uint8_t form = data[0];
  kvt::ConversionSettings settings;
  switch (form & 3) {
    case 0: settings.outputMode = kvt::OutputMode::HiraganaText; break;
    case 1: settings.outputMode = kvt::OutputMode::HalfKatakana; break;
    default: settings.outputMode = kvt::OutputMode::Ichitaro; break;
  }
  settings.kanaInput = (form & 4) != 0;
  settings.cutSpaces = (form & 8) != 0;
  settings.directConversion = (form & 16) != 0;
  settings.foldCase = (form & 32) != 0;

  kvt::LinePipeline::Limits limits;
  limits.batchLines = 1 + data[1] % 8;
  limits.batchBytes = 4 + data[2];
  limits.longLineBytes = data[3];
  limits.startBytes = data[3];

  std::vector<std::string> lines(1);
  for (std::size_t i = 4; i < size; ++i) {
    if (data[i] == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += static_cast<char>(data[i]);
    }
  }

  limits.workers = 0;
  const Outcome alone = runPipeline(lines, settings, limits);
  limits.workers = 2;
  const Outcome threaded = runPipeline(lines, settings, limits);
  CHECK(threaded.error == alone.error);
  // After a failure the run ends: its carry is never used again.
  CHECK(threaded.error != 0 || threaded.carry == alone.carry);
  CHECK(threaded.text == alone.text);
  return 0;
}

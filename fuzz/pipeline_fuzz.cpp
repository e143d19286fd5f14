// SPDX-License-Identifier: GPL-3.0-or-later
// The threaded line pipeline against the same lines done on one thread: tiny
// batches, so that a few lines cross many batch boundaries, and every output
// form. Both runs must write the same bytes, leave the same carry and fail
// (if at all) with the same error, after the same lines.
//
// Input: four setting bytes, then the lines, separated by LF.
//   byte 0: bits 0-1 output form (0 hiragana, 1 half-width katakana, 2 and 3
//           batch-input), bit 2 kana input (switch Z),
//           bit 3 switch C, bit 4 switch D, bit 5 NABCC case folding,
//           bit 6 switch L (the delivered lines joined into paragraphs)
//   byte 1: lines per batch (1 to 8); byte 2: bytes per batch (4 to 256);
//   byte 3: the length above which a line is done on the reading thread; the
//           same number of bytes is done there before the batches start
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "converter/line_pipeline.h"
#include "converter/line_work.h"
#include "converter/paragraphs.h"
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
  const std::string_view greek =
      settings.outputMode == kvt::OutputMode::HalfKatakana ? std::string_view() : kvt::kGreekCellOrder;
  Outcome outcome;
  std::uint64_t expectedLine = 1;
  const auto write = [&](kvt::SjisString& line, bool empty, const kvt::LineSpan& span) {
    CHECK(span.firstLine == expectedLine);
    CHECK(span.lastLine >= span.firstLine);
    expectedLine = span.lastLine + 1;
    outcome.text += empty ? "=" : "";
    outcome.text += line + "\r\n";
  };
  const kvt::LineWork finisher(settings, pairs, words, greek);
  kvt::ParagraphJoiner paragraphs(settings.outputMode,
                                  [&](kvt::SjisString& line, bool empty, const kvt::LineSpan& span) {
                                    finisher.finishJoined(line);
                                    write(line, empty, span);
                                  });
  const auto deliver = [&](kvt::SjisString& line, bool empty, const kvt::LineSpan& span) {
    if (settings.joinLines) {
      paragraphs.add(line, span);
    } else {
      write(line, empty, span);
    }
  };
  try {
    kvt::LinePipeline pipeline(settings, pairs, words, greek, outcome.carry, deliver, limits);
    std::uint64_t number = 0;
    for (const std::string& line : lines) {
      kvt::SjisString taken = line;
      ++number;
      kvt::LineSpan span{number, number, line.size()};
      if (settings.joinLines) kvt::setParagraphShape(taken, span);
      pipeline.push(taken, false, span);
    }
    pipeline.flush();
    paragraphs.finish();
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
  settings.joinLines = (form & 64) != 0;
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

// One line through every per-line operation of a conversion, in every output
// form: clean-up, symbol substitution (with table pairs from the input),
// translation, post-processing, the kana conversions, the space cut and the
// batch-input line shaping. Checks the contracts that the driver relies on.
//
// Input: a settings byte, then the line; optionally a NUL, then table pairs
// (pattern and print text lines, CR-separated), then a NUL and word-list lines.
//   settings bit 0 kanaInput, 1 directConversion, 2 cutSpaces, 3-4 halfWidthMode,
//   bit 5 foreignQuoteCarry on entry, bit 6 NABCC case folding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "input/input_kind.h"
#include "input/symbol_substitution.h"
#include "output/line_shaping.h"
#include "text/kvt_error.h"
#include "text/sjis.h"
#include "translate/braille_translator.h"
#include "translate/code_tables.h"
#include "translate/kana_convert.h"
#include "translate/line_translator.h"

namespace {

using kvt::OutputMode;

std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = s.find(separator, start);
    parts.push_back(s.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The run list's invariants: no zero entry, neighbours of opposite signs, and
// the magnitudes sum to the bytes shaped.
void checkRunList(const kvt::AttributeRunList& list, std::int64_t bytes) {
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < list.runs.size(); ++i) {
    CHECK(list.runs[i] != 0);
    if (i > 0) CHECK((list.runs[i] > 0) != (list.runs[i - 1] > 0));
    sum += list.runs[i] > 0 ? list.runs[i] : -list.runs[i];
  }
  CHECK(sum == bytes);
  if (!list.runs.empty()) CHECK(list.lastClass == (list.runs.back() > 0 ? 1 : -1));
}

void runMode(std::string_view raw, std::uint8_t flags, OutputMode mode,
             const kvt::SymbolPairTable& table, const kvt::WordList& words) {
  kvt::ConversionSettings settings;
  settings.inputKind = kvt::InputKind::Nabcc;
  settings.outputMode = mode;
  settings.kanaInput = flags & 1;
  settings.directConversion = flags & 2;
  settings.cutSpaces = flags & 4;
  settings.halfWidthMode = static_cast<kvt::HalfWidthMode>(((flags >> 3) & 3) % 3);
  std::int16_t carry = (flags & 32) ? 1 : 0;
  const std::string_view greek = mode == OutputMode::HalfKatakana ? "" : kvt::kGreekCellOrder;

  std::string line = kvt::clearRuledLine(raw);
  if (!settings.kanaInput) {
    if (flags & 64) line = kvt::foldNabccCase(line);
    kvt::prepareLine(line);
    kvt::substituteSymbols(line, table, mode);
  }
  std::string out;
  try {
    out = kvt::translateLine(line, carry, settings, words, greek);
  } catch (const kvt::KvtError& e) {
    CHECK(e.code() == kvt::kErrIllegalFunctionCall);  // a damaged double-byte character
    return;
  }
  CHECK(carry == 0 || carry == 1);
  if (settings.cutSpaces) kvt::applySpaceCut(out, mode);
  if (mode == OutputMode::Ichitaro) {
    kvt::AttributeRunList runs;
    const std::size_t before = out.size();
    try {
      kvt::shapeOutputLine(out, runs);
    } catch (const kvt::KvtError& e) {
      CHECK(e.code() == kvt::kErrIllegalFunctionCall);
      return;
    }
    CHECK(out.size() == before);
    CHECK(out.find('\t') == std::string::npos);
    checkRunList(runs, static_cast<std::int64_t>(before) + 2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<std::string_view> sections = split(rest, '\0');
  const std::string_view raw = sections[0];

  kvt::SymbolPairTable table;
  kvt::loadBuiltInPairs(table);
  if (sections.size() > 1) {
    const std::vector<std::string_view> lines = split(sections[1], '\r');
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
      if (table.pairs.size() >= kvt::SymbolPairTable::kMaxPairs) break;
      table.pairs.push_back({std::string(lines[i]), std::string(lines[i + 1])});
    }
  }
  kvt::WordList words;
  if (sections.size() > 2) {
    for (std::string_view w : split(sections[2], '\r')) {
      if (words.words.size() >= kvt::WordList::kMaxWords) break;
      try {
        std::string half = kvt::toHalfKatakana(w);
        if (!kvt::trimLeft(half).empty()) words.words.push_back(std::move(half));
      } catch (const kvt::KvtError& e) {
        CHECK(e.code() == kvt::kErrIllegalFunctionCall);
      }
    }
  }

  for (OutputMode mode :
       {OutputMode::Ichitaro, OutputMode::HiraganaText, OutputMode::HalfKatakana}) {
    runMode(raw, flags, mode, table, words);
  }

  // The translator and the kana conversions on the raw bytes as well.
  std::int16_t carry = (flags & 32) ? 1 : 0;
  (void)kvt::translateBrailleLine(raw, carry, kvt::kGreekCellOrder);
  CHECK(carry == 0 || carry == 1);
  try {
    const std::string half = kvt::toHalfKatakana(raw);
    (void)kvt::toFullKatakana(half);
    (void)kvt::toFullHiragana(half, static_cast<kvt::HalfWidthMode>(flags % 3));
  } catch (const kvt::KvtError& e) {
    CHECK(e.code() == kvt::kErrIllegalFunctionCall);
  }
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/line_work.h"
#include "converter/settings.h"
#include "document_strings.h"
#include "fuzz_check.h"
#include "input/line_cleanup.h"
#include "input/symbol_substitution.h"
#include "output/line_shaping.h"
#include "text/kvt_error.h"
#include "text/sjis.h"
#include "translate/braille_translator.h"
#include "translate/code_tables.h"
#include "translate/kana_convert.h"
#include "translate/line_translator.h"
#include "translate/space_cut.h"
#include "translate/space_markers.h"
#include "translate/spelling_rules.h"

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
  const std::vector<std::int64_t> runs = list.runs();
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    CHECK(runs[i] != 0);
    if (i > 0) CHECK((runs[i] > 0) != (runs[i - 1] > 0));
    sum += runs[i] > 0 ? runs[i] : -runs[i];
  }
  CHECK(sum == bytes);
  CHECK(list.textLength() == bytes);
  if (!runs.empty()) CHECK(list.lastClass() == (runs.back() > 0 ? 1 : -1));
}

// The substitution as written out, searching from the start of the line after
// every replacement: the reference for the linear-time substituteSymbols.
// Table pairs: an empty sequence is skipped, a print text holding its sequence
// is searched on after the insertion, any other pair is applied at most as many
// times as the line had bytes when its turn began.
//
// Its cost grows with the square of the line, which table pairs can make many
// times longer than it started: it gives up (false) once the line outgrows
// kReferenceGrowthLimit.
constexpr std::size_t kReferenceGrowthLimit = 16384;

bool naiveApply(std::string& line, std::string_view sequence, std::string_view text,
                bool afterInsertion, long maxReplacements) {
  std::size_t from = 0;
  for (long count = 0; maxReplacements < 0 || count < maxReplacements; ++count) {
    const std::size_t p = line.find(sequence, afterInsertion ? from : 0);
    if (p == std::string::npos) break;
    line.replace(p, sequence.size(), text);
    if (line.size() > kReferenceGrowthLimit) return false;
    from = p + text.size();
  }
  return true;
}

std::optional<std::string> referenceSubstitution(std::string line,
                                                 const kvt::SymbolPairTable& table,
                                                 OutputMode mode) {
  if (line.empty() || mode == OutputMode::HalfKatakana) return line;
  line += ' ';
  // Pairs 30 to 32 are tried before pair 12, so that they can match at all.
  constexpr int kOrder[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 29, 30, 31, 11, 12,
                            13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};
  for (int k : kOrder) {
    const kvt::SymbolPair& pair = table.pairs[static_cast<std::size_t>(k)];
    if (!naiveApply(line, pair.brailleSequence, pair.printText, false, -1)) return std::nullopt;
  }
  for (std::size_t k = kvt::SymbolPairTable::kBuiltInCount; k < table.pairs.size(); ++k) {
    const kvt::SymbolPair& pair = table.pairs[k];
    if (pair.brailleSequence.empty()) continue;
    const bool afterInsertion = pair.printText.find(pair.brailleSequence) != std::string::npos;
    if (!naiveApply(line, pair.brailleSequence, pair.printText, afterInsertion,
                    afterInsertion ? -1 : static_cast<long>(line.size()))) {
      return std::nullopt;
    }
  }
  return line;
}

// The orthography rules as written out with the character operations, each
// search counting from the start of the line: the reference for postProcessKana.
bool isOneOf(std::string_view c, std::initializer_list<std::string_view> set) {
  for (std::string_view x : set) {
    if (c == x) return true;
  }
  return false;
}

void referencePostProcess(std::string& line, const kvt::WordList& words) {
  for (const std::string& w : words.words) {
    for (long pos = 1;;) {
      const long p = kvt::find(pos, line, w);
      if (p == 0) break;
      pos = p + static_cast<long>(w.size());
      line = kvt::left(line, p - 1) + kvt::toFullKatakana(w) + kvt::mid(line, pos);
    }
  }
  for (;;) {  // sokuon after a space
    const long p = kvt::find(line, " \xAF");
    if (p == 0) break;
    for (std::size_t i = static_cast<std::size_t>(p); i < line.size() && line[i] == '\xAF'; ++i) {
      line[i] = '\xA5';
    }
  }
  for (long pos = 2;;) {  // long-vowel mark to u
    const long p = kvt::charFind(pos, line, "\xB0");
    if (p == 0) break;
    pos = p + 1;
    std::string c = kvt::charMid(line, p - 1, 1);
    if (p > 2 && (c == "\xDE" || c == "\xDF")) c = kvt::charMid(line, p - 2, 1);
    if (c.size() == 1 &&
        std::string_view("\xB5\xB8\xBA\xBD\xBF\xC2\xC4\xC9\xCC\xCE\xD3\xD5\xD6\xDB\xAD\xAE")
                .find(c[0]) != std::string_view::npos) {
      kvt::charReplace(line, p, 1, "\xB3");
    }
  }
  for (long pos = 2;;) {  // particle wa before a space
    const long p = kvt::charFind(pos, line, "\xDC ");
    if (p == 0) break;
    pos = p + 1;
    if (!(p > 4 && kvt::charMid(line, p - 4, 4) == " \xC3\xDE\xDD"))
      kvt::charReplace(line, p, 1, "\xCA");
  }
  for (long pos = 2;;) {  // particle wa before a comma
    const long p = kvt::charFind(pos, line, "\xDC\xA4");
    if (p == 0) break;
    pos = p + 1;
    kvt::charReplace(line, p, 1, "\xCA");
  }
  for (std::string_view pattern : {"\xB4 ", "\xB4\xA4"}) {  // particle e
    for (long pos = 1;;) {
      const long p = kvt::charFind(pos, line, pattern);
      if (p == 0) break;
      pos = p + 1;
      kvt::charReplace(line, p, 1, "\xCD");
    }
  }
  for (std::string_view pattern : {"\xB4\xC9 ", "\xB4\xC9\xA4", "\xB4\xCA ", "\xB4\xCA\xA4"}) {
    for (long pos = 1;;) {
      const long p = kvt::charFind(pos, line, pattern);
      if (p == 0) break;
      pos = p + 1;
      if (p > 1 && !isOneOf(kvt::charMid(line, p - 1, 1), {" ", "\xA4", "\xCF"})) {
        kvt::charReplace(line, p, 1, "\xCD");
      }
    }
  }
}

// translateLine composed from its parts as written out.
std::string referenceTranslateLine(std::string_view line, bool& carry,
                                   const kvt::ConversionSettings& settings,
                                   const kvt::WordList& words, std::string_view greek) {
  std::string out =
      settings.kanaInput ? std::string(line) : kvt::translateBrailleLine(line, carry, greek);
  if (out.empty()) return out;
  if (!settings.directConversion) {
    referencePostProcess(out, words);
    out = kvt::trimRight(out);
  } else if (!settings.kanaInput && settings.outputMode != OutputMode::HalfKatakana &&
             out.back() == ' ') {
    out.pop_back();  // the space that the substitution appended
  }
  if (settings.outputMode == OutputMode::HalfKatakana) return kvt::toHalfKatakana(out);
  out = kvt::toFullHiragana(out, settings.halfWidthMode);
  if (settings.outputMode == OutputMode::HiraganaText) return out;
  // Every other full-width space of a run becomes a space marker; the search
  // skips the two bytes after each marker and matches whole characters only.
  std::size_t from = 0;
  for (std::size_t i = 0; i < out.size(); i += kvt::charLengthAt(out, i)) {
    if (i >= from && out.compare(i, 2, "\x81\x40") == 0) {
      out[i] = out[i + 1] = '\xFC';
      from = i + 4;
    }
  }
  return out;
}

// Switch C as written out: every space marker goes, then in the text outputs a
// run of k spaces (half- or full-width) keeps k div 2 of them.
std::string referenceSpaceCut(std::string_view line, OutputMode mode) {
  std::string kept;
  for (std::size_t i = 0; i < line.size(); i += kvt::charLengthAt(line, i)) {
    const std::string_view c = line.substr(i, kvt::charLengthAt(line, i));
    if (c != kvt::kSpaceMarker) kept += c;
  }
  if (mode == OutputMode::Ichitaro) return kept;
  std::string result;
  int run = 0;
  for (std::size_t i = 0; i < kept.size(); i += kvt::charLengthAt(kept, i)) {
    const std::string_view c = std::string_view(kept).substr(i, kvt::charLengthAt(kept, i));
    run = (c == " " || c == "\x81\x40") ? run + 1 : 0;
    if (run % 2 == 0) result += c;
  }
  return result;
}

// An upper bound on the length of a line of `size` bytes after the
// substitution: a pair replaces at most one occurrence per byte the line has at
// its turn (table pairs), or, when its replacements cannot form new occurrences
// (the built-in ones), one per occurrence.
double substitutedSizeBound(std::size_t size, const kvt::SymbolPairTable& table) {
  double bound = static_cast<double>(size) + 1;  // the space appended
  for (std::size_t k = 0; k < table.pairs.size(); ++k) {
    const kvt::SymbolPair& pair = table.pairs[k];
    const double sequence = static_cast<double>(pair.brailleSequence.size());
    const double text = static_cast<double>(pair.printText.size());
    if (sequence == 0 || text <= sequence) continue;
    const double replacements =
        k < kvt::SymbolPairTable::kBuiltInCount ? bound / sequence : bound;
    bound += replacements * (text - sequence);
  }
  return bound;
}

// Lines up to this length are also checked against the quadratic reference.
constexpr std::size_t kReferenceLimit = 4096;
constexpr std::size_t kLongestLineTakenFurther = 1 << 20;

void runMode(std::string_view raw, std::uint8_t flags, OutputMode mode,
             const kvt::SymbolPairTable& table, const kvt::WordList& words) {
  kvt::ConversionSettings settings;
  settings.foldCase = true;
  settings.outputMode = mode;
  settings.kanaInput = flags & 1;
  settings.directConversion = flags & 2;
  settings.cutSpaces = flags & 4;
  settings.halfWidthMode = static_cast<kvt::HalfWidthMode>(((flags >> 3) & 3) % 3);
  bool carry = (flags & 32) != 0;
  const std::string_view greek = mode == OutputMode::HalfKatakana ? "" : kvt::kGreekCellOrder;

  std::string line = kvt::clearRuledLine(raw);
  if (!settings.kanaInput) {
    if (flags & 64) line = kvt::foldNabccCase(line);
    kvt::prepareLine(line);
    // Table pairs can make a short line megabytes long. Under the sanitizers
    // its steps would only time the run out; how their time grows with the
    // line is the benchmarks' concern.
    if (substitutedSizeBound(line.size(), table) > kLongestLineTakenFurther) return;
    const std::string prepared = line;
    kvt::substituteSymbols(line, table, mode);
    if (prepared.size() <= kReferenceLimit) {
      const std::optional<std::string> expected = referenceSubstitution(prepared, table, mode);
      CHECK(!expected || line == *expected);
    }
  }
  std::string out;
  bool carryBefore = carry;
  try {
    out = kvt::translateLine(line, carry, kvt::translationOptions(settings), words, greek);
  } catch (const kvt::KvtError& e) {
    CHECK(e.fault() == kvt::Fault::IllegalFunctionCall);  // a damaged double-byte character
    return;
  }
  if (line.size() <= kReferenceLimit) {
    std::string expected;
    try {
      expected = referenceTranslateLine(line, carryBefore, settings, words, greek);
    } catch (const kvt::KvtError&) {
      CHECK(false);  // the reference fails where translateLine did not
    }
    CHECK(out == expected);
    CHECK(carry == carryBefore);
  }
  CHECK(carry == 0 || carry == 1);
  if (settings.cutSpaces) {
    const std::string expected = referenceSpaceCut(out, mode);
    kvt::applySpaceCut(out, mode);
    CHECK(out == expected);
  }
  if (mode == OutputMode::Ichitaro) {
    kvt::AttributeRunList runs;
    const std::size_t before = out.size();
    try {
      kvt::shapeOutputLine(out, runs);
    } catch (const kvt::KvtError& e) {
      CHECK(e.fault() == kvt::Fault::IllegalFunctionCall);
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
        CHECK(e.fault() == kvt::Fault::IllegalFunctionCall);
      }
    }
  }

  for (OutputMode mode :
       {OutputMode::Ichitaro, OutputMode::HiraganaText, OutputMode::HalfKatakana}) {
    runMode(raw, flags, mode, table, words);
  }

  // The translator and the kana conversions on the raw bytes as well.
  bool carry = (flags & 32) != 0;
  (void)kvt::translateBrailleLine(raw, carry, kvt::kGreekCellOrder);
  CHECK(carry == 0 || carry == 1);
  try {
    const std::string half = kvt::toHalfKatakana(raw);
    (void)kvt::toFullKatakana(half);
    (void)kvt::toFullHiragana(half, static_cast<kvt::HalfWidthMode>(flags % 3));
  } catch (const kvt::KvtError& e) {
    CHECK(e.fault() == kvt::Fault::IllegalFunctionCall);
  }
  return 0;
}

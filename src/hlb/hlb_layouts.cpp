// SPDX-License-Identifier: GPL-3.0-or-later
#include "hlb/hlb_readers.h"

#include <string>

#include "hlb/hlb_messages.h"
#include "hlb/hlb_reader_parts.h"
#include "text/braille_cells.h"
#include "text/file_names.h"

namespace kvt {

namespace hlb {

namespace {

// How many skipped runs one warning lists before it only counts the rest.
constexpr std::size_t kListedRuns = 20;

}  // namespace

// A run grows only when the new offset directly follows the last one, so bytes must be added in
// ascending order to merge: 1030 then 1031 become the run (1030, 2), while an earlier 1028 stays a
// run of its own.
void SkippedBytes::add(std::size_t offset, std::size_t count) {
  if (count == 0) return;
  total_ += count;
  if (!runs_.empty() && runs_.back().first + runs_.back().second == offset) {
    runs_.back().second += count;
  } else {
    runs_.emplace_back(offset, count);
  }
}

std::string SkippedBytes::describe(std::string_view layoutName) const {
  std::string places;
  for (std::size_t k = 0; k < runs_.size() && k < kListedRuns; ++k) {
    if (k > 0) places += ", ";
    places += std::to_string(runs_[k].first);
    // The end is inclusive, hence the minus one: the run (1030, 2) prints as "1030-1031", and a
    // run of one byte as its offset alone.
    if (runs_[k].second > 1) places += "-" + std::to_string(runs_[k].first + runs_[k].second - 1);
  }
  if (runs_.size() > kListedRuns) {
    places += fillIn(kMsgMorePlaces, {std::to_string(runs_.size() - kListedRuns)});
  }
  return fillIn(kMsgSkipped, {layoutName, std::to_string(total_), places});
}

// The qualifier is needed: an unqualified call here would find this function itself and recurse
// without end.
char cellFromDots(unsigned dots) { return kvt::cellFromDots(dots); }

Layout detectLayout(std::string_view data, std::string_view fileName) {
  if (data.starts_with(kBetSignature)) return Layout::Bet;
  const std::string extension = upperExtension(fileName);
  if (extension == ".BES" || extension == ".BET") return Layout::Bet;
  if (extension == ".BSE") return Layout::Bse;
  return Layout::Text;
}

Conversion convertBraille(std::string_view data, Layout layout, const Options& options) {
  Conversion conversion;
  switch (layout) {
    case Layout::Text:
      readBrailleText(data, 0, nullptr, conversion);
      break;
    case Layout::Bet:
      readBetFile(data, options, conversion);
      break;
    case Layout::Bse:
      readBseFile(data, conversion);
      break;
  }
  // An error set by a reader is kept. The test is on linesRead, not on the size of `lines`, so a
  // book whose only lines were dropped page-number lines still converts, while one with nothing
  // but page breaks does not.
  if (conversion.error.empty() && conversion.linesRead == 0) {
    conversion.error = kMsgNoLine;
  }
  return conversion;
}

std::string formatOutput(const std::vector<std::string>& lines, bool textOutput) {
  std::string out;
  // Our BSE header leaves every field blank: hlb reads none of them back.
  if (!textOutput) out.assign(kBseHeaderSize, ' ');
  // The last line gets its CR LF too, so no lines at all give an empty text, or a bare header.
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace hlb

}  // namespace kvt

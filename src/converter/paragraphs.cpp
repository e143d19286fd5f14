// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/paragraphs.h"

#include <utility>

#include "text/line_buffer.h"

namespace kvt {

namespace {

// A line indented by this many bytes of white space or more is a heading or
// an item: the line after it starts anew.
constexpr long kHeadingIndent = 4;
constexpr char kFormFeed = 0x0C;
// A paragraph's print is gathered in blocks of about this size.
constexpr std::size_t kBlockBytes = 1 << 20;

// The word space of each output form: what a space between two words of the
// Braille becomes there.
std::string_view wordSpaceOf(OutputMode outputMode) {
  switch (outputMode) {
    case OutputMode::HalfKatakana:
      return " ";
    case OutputMode::HiraganaText:
    case OutputMode::Ichitaro:
      break;
  }
  return "\x81\x40";
}

}  // namespace

void setParagraphShape(std::string_view line, LineSpan& span) {
  const bool pageBreak = line.find(kFormFeed) != std::string_view::npos;
  const long indent = indentation(line);
  span.continues = !pageBreak && indent == 0;
  span.takesContinuation = !pageBreak && indent < kHeadingIndent;
}

ParagraphJoiner::ParagraphJoiner(OutputMode outputMode, Emit emit)
    : wordSpace_(wordSpaceOf(outputMode)), emit_(std::move(emit)) {}

void ParagraphJoiner::add(SjisString& print, const LineSpan& span) {
  if (holding_ && span.continues && !print.empty()) {
    append(wordSpace_);
    append(print);
    heldSpan_.lastLine = span.lastLine;
    heldSpan_.bytes += span.bytes;
    return;
  }
  finish();
  if (span.takesContinuation && !print.empty()) {
    if (blocks_.empty()) blocks_.emplace_back();
    blocks_.front().swap(print);
    heldBytes_ = blocks_.front().size();
    heldSpan_ = span;
    holding_ = true;
    return;
  }
  emit_(print, print.empty(), span);
}

void ParagraphJoiner::append(std::string_view print) {
  if (blocks_.back().size() >= kBlockBytes) {
    blocks_.emplace_back();
    blocks_.back().reserve(kBlockBytes + print.size());
  }
  blocks_.back() += print;
  heldBytes_ += print.size();
}

void ParagraphJoiner::finish() {
  if (!holding_) return;
  holding_ = false;
  if (blocks_.size() == 1) {
    emit_(blocks_.front(), false, heldSpan_);
    // A long paragraph's buffer is not kept for the next one.
    clearLineBuffer(blocks_.front());
    return;
  }
  joined_.reserve(heldBytes_);
  for (SjisString& block : blocks_) {
    joined_ += block;
    SjisString().swap(block);
  }
  blocks_.resize(1);
  emit_(joined_, false, heldSpan_);
  clearLineBuffer(joined_);
}

}  // namespace kvt

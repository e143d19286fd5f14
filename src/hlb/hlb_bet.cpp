// SPDX-License-Identifier: GPL-3.0-or-later
// hlb's reader of the BES / BET editor files.
//
// Layout, as publicly described (no official layout document exists, so every
// step is checked and damage is skipped with a warning):
//   offset 0     1,024-byte header beginning with "%BET" (for example "%BET400%",
//                then date, sides, cells per line + 1, lines per page, page count,
//                title; hlb uses none of these fields)
//   offset 1024  0xFF
//   then pages:  2-byte little-endian length (counted from these two bytes to the
//                start of the next page), 0xFD, then the page's bytes:
//                  0xA0 + dot bits   one cell (bit 0 = dot 1 ... bit 5 = dot 6)
//                  0xFE              ends a Braille line (0x0D 0xFE: a hard line end)
//                  0x0C              a page-break mark
//   0xFF         ends the file.
// The first Braille line of every page is its page-number line.
#include <string>

#include "hlb/hlb_messages.h"
#include "hlb/hlb_reader_parts.h"

namespace kvt::hlb {

namespace {

constexpr unsigned char kHeaderEnd = 0xFF;
constexpr unsigned char kPageMark = 0xFD;
constexpr unsigned char kLineEnd = 0xFE;
constexpr unsigned char kHardLineEnd = 0x0D;  // directly before kLineEnd
constexpr unsigned char kFileEnd = 0xFF;
constexpr unsigned char kFirstCell = 0xA0;
constexpr unsigned char kLastCell = 0xA0 + 63;
constexpr std::size_t kPageHeaderSize = 3;  // length (2 bytes) and kPageMark

std::string number(std::size_t n) { return std::to_string(n); }

class BetReader {
 public:
  BetReader(std::string_view data, const Options& options, Conversion& conversion)
      : data_(data), options_(options), conversion_(conversion) {}

  void read() {
    if (!data_.starts_with(kBetSignature)) {
      warn(std::string(kMsgNoSignature));
    }
    if (data_.size() < kBetHeaderSize) {
      warn(fillIn(kMsgHeaderCut, {"BES/BET", number(kBetHeaderSize), number(data_.size())}));
      return;
    }
    std::size_t pos = kBetHeaderSize;
    if (pos < data_.size() && byte(pos) == kHeaderEnd) {
      ++pos;
    } else if (pos < data_.size()) {
      warn(fillIn(kMsgNoHeaderEnd, {number(pos)}));
    }

    bool ended = false;
    while (pos < data_.size() && !ended) {
      if (byte(pos) == kFileEnd) {
        ended = true;
        ++pos;
        break;
      }
      if (data_.size() - pos < kPageHeaderSize) {
        warn(fillIn(kMsgPageHeaderCut, {number(pos)}));
        skipped_.add(pos, data_.size() - pos);
        pos = data_.size();
        break;
      }
      if (byte(pos + 2) != kPageMark) {
        skipped_.add(pos, 1);  // look for the next page header byte by byte
        ++pos;
        continue;
      }
      const std::size_t length = byte(pos) | (std::size_t{byte(pos + 1)} << 8);
      std::size_t pageEnd = pos + length;
      if (length < kPageHeaderSize) {
        warn(fillIn(kMsgPageTooShort, {number(pos), number(length)}));
        pageEnd = data_.size();
      } else if (length > data_.size() - pos) {
        warn(fillIn(kMsgPagePastEnd, {number(pos), number(length), number(data_.size())}));
        pageEnd = data_.size();
      }
      std::size_t stop = readPage(pos + kPageHeaderSize, pageEnd);
      if (stop < pageEnd) {
        ended = true;
        pos = stop + 1;
      } else {
        pos = pageEnd;
      }
    }

    if (!ended) {
      warn(fillIn(kMsgNoEndMark, {number(data_.size())}));
    } else if (pos < data_.size()) {
      warn(fillIn(kMsgAfterEndMark, {number(pos - 1), number(data_.size() - pos)}));
    }
    if (skipped_.total() > 0) warn(skipped_.describe("BES/BET"));
  }

 private:
  unsigned char byte(std::size_t at) const { return static_cast<unsigned char>(data_[at]); }
  void warn(std::string text) { conversion_.warnings.push_back(std::move(text)); }

  // Reads the page bytes [begin, end); returns the offset of an end mark found
  // there, else `end`.
  std::size_t readPage(std::size_t begin, std::size_t end) {
    std::string line;
    bool lineOpen = false;
    std::size_t lineStart = begin;
    std::size_t linesInPage = 0;
    auto endLine = [&] {
      ++conversion_.linesRead;
      // The first line of a page is its page-number line.
      if (!(options_.dropPageNumberLines && linesInPage == 0)) conversion_.lines.push_back(line);
      ++linesInPage;
      line.clear();
      lineOpen = false;
    };

    for (std::size_t p = begin; p < end; ++p) {
      const unsigned char b = byte(p);
      if (!lineOpen) lineStart = p;
      if (b >= kFirstCell && b <= kLastCell) {
        line.push_back(cellFromDots(b - kFirstCell));
        lineOpen = true;
      } else if (b == kLineEnd) {
        endLine();
      } else if (b == kHardLineEnd && p + 1 < end && byte(p + 1) == kLineEnd) {
        endLine();
        ++p;
      } else if (b == kPageBreak) {
        if (lineOpen) endLine();
        conversion_.lines.emplace_back(1, static_cast<char>(kPageBreak));
      } else if (b == kFileEnd) {
        if (lineOpen) endLine();
        return p;
      } else {
        skipped_.add(p, 1);
      }
    }
    if (lineOpen) {
      warn(fillIn(kMsgLineWithoutEnd, {number(lineStart), number(end)}));
      endLine();
    }
    return end;
  }

  std::string_view data_;
  const Options& options_;
  Conversion& conversion_;
  SkippedBytes skipped_;
};

}  // namespace

void readBetFile(std::string_view data, const Options& options, Conversion& conversion) {
  BetReader(data, options, conversion).read();
}

}  // namespace kvt::hlb

// SPDX-License-Identifier: GPL-3.0-or-later
// hlb's text layouts: NABCC / BRF text and Unicode Braille, and the BSE file,
// whose body is NABCC text after a fixed header.
#include <cstdio>
#include <string>

#include "hlb/hlb_messages.h"
#include "hlb/hlb_reader_parts.h"

namespace kvt::hlb {

namespace {

std::string hexByte(unsigned char b) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", b);
  return buffer;
}

// Length of the UTF-8 sequence at data[i] and its code point, or 0 when the
// bytes there are not well-formed UTF-8.
std::size_t decodeUtf8(std::string_view data, std::size_t i, char32_t& codePoint) {
  const auto b = static_cast<unsigned char>(data[i]);
  std::size_t length = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    codePoint = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    codePoint = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    codePoint = b & 0x07;
  } else {
    return 0;
  }
  if (data.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(data[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (c & 0x3F);
  }
  return length;
}

std::string codePointName(char32_t cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
  return buffer;
}

// Field text of a fixed-width header field: padding (spaces, NULs) removed.
std::string headerField(std::string_view header, std::size_t offset, std::size_t size) {
  std::string_view field = header.substr(offset, size);
  const std::size_t end = field.find_last_not_of(std::string_view(" \0", 2));
  if (end == std::string_view::npos) return {};
  field = field.substr(0, end + 1);
  const std::size_t start = field.find_first_not_of(std::string_view(" \0", 2));
  return std::string(field.substr(start));
}

}  // namespace

void readBrailleText(std::string_view data, std::size_t baseOffset, SkippedBytes* lenient,
                     Conversion& conversion) {
  std::size_t i = data.starts_with("\xEF\xBB\xBF") ? 3 : 0;  // a UTF-8 byte-order mark
  std::string line;
  std::size_t lineNumber = 1;
  std::size_t nulBytes = 0;
  const std::size_t linesBefore = conversion.lines.size();

  // Reports a character that is no cell; false when reading must stop.
  auto reject = [&](std::size_t length, const std::string& what) {
    if (lenient != nullptr) {
      lenient->add(baseOffset + i, length);
      i += length;
      return true;
    }
    conversion.error =
        fillIn(kMsgAtLine, {std::to_string(lineNumber), std::to_string(baseOffset + i), what});
    return false;
  };

  while (i < data.size()) {
    const auto b = static_cast<unsigned char>(data[i]);
    if (b == 0x1A) break;  // the end-of-file mark of DOS text files
    if (b == '\r' || b == '\n') {
      conversion.lines.push_back(line);
      line.clear();
      ++lineNumber;
      i += (b == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (b == kPageBreak) {  // kept where it stands, for kvt's switch L
      line.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    if (b == 0x00) {
      ++nulBytes;
      ++i;
      continue;
    }
    if (b >= 0x20 && b <= 0x5F) {
      line.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    if (b >= 0x60 && b <= 0x7F) {  // the lower-case form of a cell
      line.push_back(static_cast<char>(b - 0x20));
      ++i;
      continue;
    }
    if (b < 0x20) {
      if (!reject(1, fillIn(kMsgControlByte, {hexByte(b)}))) return;
      continue;
    }
    char32_t cp = 0;
    const std::size_t length = decodeUtf8(data, i, cp);
    if (length == 0) {
      if (!reject(1, fillIn(kMsgNotNabccOrUtf8, {hexByte(b)}))) return;
      continue;
    }
    if (cp >= 0x2800 && cp <= 0x283F) {
      line.push_back(cellFromDots(static_cast<unsigned>(cp - 0x2800)));
      i += length;
      continue;
    }
    if (cp >= 0x2840 && cp <= 0x28FF) {
      if (!reject(length, fillIn(kMsgEightDots, {codePointName(cp)}))) return;
      continue;
    }
    if (!reject(length, fillIn(kMsgNotACell, {codePointName(cp)}))) return;
  }
  // A last line without a line end counts when it holds a cell, so that a final
  // page break or end-of-file mark adds no line.
  if (line.find_first_not_of(static_cast<char>(kPageBreak)) != std::string::npos) {
    conversion.lines.push_back(line);
  }
  conversion.linesRead += conversion.lines.size() - linesBefore;
  if (nulBytes > 0) {
    conversion.warnings.push_back(fillIn(kMsgNulDropped, {std::to_string(nulBytes)}));
  }
}

void readBseFile(std::string_view data, Conversion& conversion) {
  if (data.size() < kBseHeaderSize) {
    conversion.warnings.push_back(fillIn(
        kMsgHeaderCut, {"BSE", std::to_string(kBseHeaderSize), std::to_string(data.size())}));
    return;
  }
  const std::string title = headerField(data, kBseTitleOffset, kBseTitleSize);
  const std::string author = headerField(data, kBseAuthorOffset, kBseAuthorSize);
  if (!title.empty() || !author.empty()) {
    conversion.summary = fillIn(kMsgBseSummary, {title, author});
  }
  SkippedBytes skipped;
  readBrailleText(data.substr(kBseHeaderSize), kBseHeaderSize, &skipped, conversion);
  if (skipped.total() > 0) conversion.warnings.push_back(skipped.describe("BSE"));
}

}  // namespace kvt::hlb

// SPDX-License-Identifier: GPL-3.0-or-later
// Test fixtures for hlb, built from NABCC cells: Unicode Braille text, BES/BET
// files and BSE files. Only the tests include this header.
#ifndef KVT_HLB_HLB_TEST_FIXTURES_H_
#define KVT_HLB_HLB_TEST_FIXTURES_H_

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kvt::hlb::fixtures {

// The test's own copy of the NABCC order by dot bits (bit 0 = dot 1 ... bit 5 =
// dot 6), so that fixtures do not depend on the mapping under test.
inline constexpr std::string_view kNabccByDots =
    " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";

inline unsigned dotsOf(char cell) {
  const std::size_t dots = kNabccByDots.find(cell);
  if (dots == std::string_view::npos) throw std::invalid_argument("not a cell");
  return static_cast<unsigned>(dots);
}

// Each cell as its Unicode Braille character U+2800 + dots, in UTF-8.
inline std::string unicodeBraille(std::string_view cells) {
  std::string out;
  for (char cell : cells) {
    const unsigned cp = 0x2800 + dotsOf(cell);
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

struct BetLine {
  std::string cells;
  bool hard = true;  // 0x0D before the line end 0xFE
};

struct BetPage {
  std::vector<BetLine> lines;  // the first is the page-number line
  bool pageBreak = true;       // 0x0C after the last line
};

// The 1,024-byte header: "%BET400%", a date, and blank fields.
inline std::string betHeader() {
  std::string header = "%BET400%20240401 1  33  22   2 TEST BOOK";
  header.resize(1024, ' ');
  return header;
}

// One page: 2-byte little-endian length, 0xFD, the cells as 0xA0 + dots.
inline std::string betPage(const BetPage& page) {
  std::string body;
  for (const BetLine& line : page.lines) {
    for (char cell : line.cells) body += static_cast<char>(0xA0 + dotsOf(cell));
    if (line.hard) body += '\x0D';
    body += '\xFE';
  }
  if (page.pageBreak) body += '\x0C';
  const std::size_t length = body.size() + 3;
  std::string out;
  out += static_cast<char>(length & 0xFF);
  out += static_cast<char>(length >> 8);
  out += '\xFD';
  return out + body;
}

// Header, 0xFF, the pages, 0xFF.
inline std::string betFile(const std::vector<BetPage>& pages) {
  std::string out = betHeader() + '\xFF';
  for (const BetPage& page : pages) out += betPage(page);
  return out + '\xFF';
}

inline std::string field(std::string_view text, std::size_t size) {
  std::string out(text);
  out.resize(size, ' ');
  return out;
}

// A 512-byte header of fixed Shift-JIS fields, then the lines with CR LF.
inline std::string bseFile(std::string_view title, std::string_view author,
                           const std::vector<std::string>& lines) {
  std::string out = field("2024/04/01", 10) + field(title, 50) + field("", 50) + field(author, 50) +
                    field("", 50 + 20 + 36 + 36 + 36 + 20 + 100 + 46) + field("   2", 4) +
                    field("32", 2) + field("22", 2);
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

}  // namespace kvt::hlb::fixtures

#endif  // KVT_HLB_HLB_TEST_FIXTURES_H_

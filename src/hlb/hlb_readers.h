// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of the outside converter hlb: Braille files of several kinds to
// the NABCC text lines that kvt reads.
#ifndef KVT_HLB_HLB_READERS_H_
#define KVT_HLB_HLB_READERS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kvt {

namespace hlb {

// The layouts hlb reads.
enum class Layout {
  Text,  // NABCC / BRF text in either case, or Unicode Braille in UTF-8
  Bet,   // BES / BET editor file: "%BET" header, pages of dot-pattern bytes
  Bse,   // BSE editor file: 512-byte header, then NABCC text lines
};

struct Options {
  bool dropPageNumberLines = false;  // /P
};

// What reading one file gave. The texts are Shift-JIS (hlb_messages.h).
struct Conversion {
  // Each a string of cells 0x20-0x5F; a page break is a form feed (0x0C): a
  // line of its own for a page break of an editor file, and in a Braille text
  // where the text has it.
  std::vector<std::string> lines;
  std::size_t linesRead = 0;          // Braille lines found, dropped ones included
  std::vector<std::string> warnings;  // damage that was skipped, with offsets
  std::string summary;                // one informative line (the BSE title), may be empty
  std::string error;                  // non-empty: nothing usable, write no output
};

// BSE header layout: fixed fields of Shift-JIS text, in this order.
inline constexpr std::size_t kBseHeaderSize = 512;
inline constexpr std::size_t kBseTitleOffset = 10;  // after the 10-byte date
inline constexpr std::size_t kBseTitleSize = 50;
inline constexpr std::size_t kBseAuthorOffset = 110;  // after title and subtitle
inline constexpr std::size_t kBseAuthorSize = 50;

// BES / BET header: 1,024 bytes beginning with this signature, then 0xFF.
inline constexpr std::string_view kBetSignature = "%BET";
inline constexpr std::size_t kBetHeaderSize = 1024;

// The page break in hlb's output lines, as in the Braille texts it reads.
inline constexpr unsigned char kPageBreak = 0x0C;

// The NABCC character of a six-dot pattern (bit 0 = dot 1 ... bit 5 = dot 6).
// REQUIRES: dots < 64.
char cellFromDots(unsigned dots);

// The layout of a file: the "%BET" signature first, then the extension of
// `fileName` (".BES"/".BET", ".BSE"), else text.
Layout detectLayout(std::string_view data, std::string_view fileName);

// Reads `data` in the layout `layout`.
Conversion convertBraille(std::string_view data, Layout layout, const Options& options);

// The output file's bytes: NABCC text lines (`textOutput`, /T) or a BSE file.
std::string formatOutput(const std::vector<std::string>& lines, bool textOutput);

}  // namespace hlb

}  // namespace kvt

#endif  // KVT_HLB_HLB_READERS_H_

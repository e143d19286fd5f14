// The fixed Braille tables: what each NABCC cell means in kana reading and in
// letter reading, the Greek letter cells, and the half-width forms of the 86
// katakana in JIS order.
#ifndef KVT_TRANSLATE_CODE_TABLES_H_
#define KVT_TRANSLATE_CODE_TABLES_H_

#include <string_view>

namespace kvt {

// A cell is a single byte 0x20-0x5F (0x20 the empty cell); its number is byte - 0x1F.
inline bool isCell(unsigned char c) { return c >= 0x20 && c <= 0x5F; }
inline int cellNumber(unsigned char c) { return c - 0x1F; }

// REQUIRES: 1 <= number <= 64.
unsigned char kanaCell(int number);
unsigned char letterCell(int number);

// The Greek letters' cells in alphabetical order; the driver uses the empty
// string instead for half-width katakana output.
inline constexpr std::string_view kGreekCellOrder = "ABGDEZ:?IKLMNXOPRSTUF&YW";

// Position 1-24 of cell c in greekCellOrder, 0 when absent.
int greekPosition(std::string_view greekCellOrder, unsigned char c);

// Entry 0-85: half-width form of the katakana with serial code 632 + index
// (and, up to 82, of the hiragana with serial code 538 + index).
inline constexpr int kKanaOrderCount = 86;
std::string_view kanaOrderEntry(int index);

}  // namespace kvt

#endif  // KVT_TRANSLATE_CODE_TABLES_H_

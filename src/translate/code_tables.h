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

// Whether byte b stands for a kana letter (a syllable) in a Braille or kana
// line: a cell whose kana reading is a syllable, a lower-case cell 0x60-0x7F
// as its upper-case cell, or a half-width kana 0xA6-0xDD. ｯ and ｰ (and their
// cells `1` and `3`), the empty cell, the prefix and symbol cells and the full
// cell `=`, which draws rules, are no letters; nor is any other byte.
bool isKanaLetter(unsigned char b);

// Whether a line that trims to `first`, a run of the one byte `inner`, and
// `last` is a drawn rule rather than text: the run is of no kana letter, and
// each end is the run's byte or no kana letter either (so none of the three is
// a letter).
bool isRuleRun(unsigned char first, unsigned char inner, unsigned char last);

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

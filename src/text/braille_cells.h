// SPDX-License-Identifier: GPL-3.0-or-later
// NABCC Braille cells and what each one means in kana reading: the table that
// the translator reads cell by cell and that the line clean-up asks about.
#ifndef KVT_TEXT_BRAILLE_CELLS_H_
#define KVT_TEXT_BRAILLE_CELLS_H_

namespace kvt {

// A cell is a single byte 0x20-0x5F (0x20 the empty cell); its number is byte - 0x1F.
inline bool isCell(unsigned char c) { return c >= 0x20 && c <= 0x5F; }
inline int cellNumber(unsigned char c) { return c - 0x1F; }

// The cell's kana reading: a half-width kana byte (0xA6 and above) for the 48
// cells that spell a kana, else the cell itself (the empty cell, the prefix
// cells and the symbol cells). REQUIRES: 1 <= number <= 64.
unsigned char kanaCell(int number);

// The cell of a six-dot pattern (bit 0 = dot 1 ... bit 5 = dot 6), as Unicode
// Braille orders the patterns from U+2800, and the pattern of a cell.
// REQUIRES: dots < 64 / isCell(cell).
char cellFromDots(unsigned dots);
unsigned dotsOfCell(unsigned char cell);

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

}  // namespace kvt

#endif  // KVT_TEXT_BRAILLE_CELLS_H_

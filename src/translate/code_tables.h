// SPDX-License-Identifier: GPL-3.0-or-later
// The translator's fixed tables: what each NABCC cell means in letter reading,
// the Greek letter cells, and the half-width forms of the 86 katakana in JIS
// order. The cells' kana reading is in text/braille_cells.h.
#ifndef KVT_TRANSLATE_CODE_TABLES_H_
#define KVT_TRANSLATE_CODE_TABLES_H_

#include <string_view>

#include "text/braille_cells.h"

namespace kvt {

// What each cell means in letter reading. REQUIRES: 1 <= number <= 64.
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

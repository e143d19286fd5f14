// SPDX-License-Identifier: GPL-3.0-or-later
// The cell-by-cell walk from a line of NABCC Braille to half-width kana text.
#ifndef KVT_TRANSLATE_BRAILLE_TRANSLATOR_H_
#define KVT_TRANSLATE_BRAILLE_TRANSLATOR_H_

#include <cstdint>
#include <string_view>

#include "text/sjis.h"
#include "text/spot_notes.h"

namespace kvt {

// Translates one logical line. `foreignQuoteCarry` links consecutive lines: true
// on entry starts the line inside a foreign-language quotation; on exit it is true when
// one is still open (an empty line leaves it unchanged). `greekCellOrder` is
// kGreekCellOrder, or empty for half-width katakana output. Never fails.
SjisString translateBrailleLine(std::string_view line, bool& foreignQuoteCarry,
                                std::string_view greekCellOrder);
// The same written into `text` (its old contents replaced, its capacity reused).
// With `notes`, the line's doubtful spots are appended to it, in bytes of
// `line`: prefixes and cells dropped unread, brackets still open at the end,
// and a quotation opened in this line that runs past it (ForeignQuoteOpened).
// Returns whether the line holds a double-byte character (which the walk
// finds out anyway), so that a caller looking for such characters need not
// read a line of single bytes again.
// REQUIRES: text does not hold the bytes of line.
bool translateBrailleLine(std::string_view line, bool& foreignQuoteCarry,
                          std::string_view greekCellOrder, SjisString& text,
                          SpotNotes* notes = nullptr);

}  // namespace kvt

#endif  // KVT_TRANSLATE_BRAILLE_TRANSLATOR_H_

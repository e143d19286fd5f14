// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions between half-width katakana, full-width hiragana and full-width
// katakana, with the voicing marks split off or recombined.
#ifndef KVT_TRANSLATE_KANA_CONVERT_H_
#define KVT_TRANSLATE_KANA_CONVERT_H_

#include <string_view>

#include "text/conversion_modes.h"
#include "text/sjis.h"

namespace kvt {

// Each throws Fault::IllegalFunctionCall on a double-byte character with an invalid trail byte.
SjisString toHalfKatakana(std::string_view text);
SjisString toFullHiragana(std::string_view text, HalfWidthMode halfWidthMode);
SjisString toFullKatakana(std::string_view text);

// The same written into `out` (its old contents replaced, its capacity reused).
// REQUIRES: out does not hold the bytes of text.
void toHalfKatakana(std::string_view text, SjisString& out);
void toFullHiragana(std::string_view text, HalfWidthMode halfWidthMode, SjisString& out);

}  // namespace kvt

#endif  // KVT_TRANSLATE_KANA_CONVERT_H_

// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions between half-width katakana, full-width hiragana and full-width
// katakana, with the voicing marks split off or recombined.
#ifndef KVT_TRANSLATE_KANA_CONVERT_H_
#define KVT_TRANSLATE_KANA_CONVERT_H_

#include <string_view>

#include "text/conversion_modes.h"
#include "text/sjis.h"
#include "text/spot_notes.h"

namespace kvt {

// Each throws Fault::IllegalFunctionCall on a double-byte character with an invalid trail byte.
SjisString toHalfKatakana(std::string_view text);
SjisString toFullHiragana(std::string_view text, HalfWidthMode halfWidthMode);
SjisString toFullKatakana(std::string_view text);

// The same written into `out` (its old contents replaced, its capacity reused).
// REQUIRES: out does not hold the bytes of text.
void toHalfKatakana(std::string_view text, SjisString& out);
void toFullHiragana(std::string_view text, HalfWidthMode halfWidthMode, SjisString& out);

// Appends to `notes` the characters of `text` that the output form of
// `outputMode` cannot hold, in bytes of `text`: ヵ and ヶ, which stay katakana
// in hiragana (KatakanaKept; ヴ is the sound's own character and is not one of
// them), and in half-width output every double-byte character that has no
// half-width form (DoubleByteKept).
void noteUnheldCharacters(std::string_view text, OutputMode outputMode, SpotNotes& notes);

}  // namespace kvt

#endif  // KVT_TRANSLATE_KANA_CONVERT_H_

// SPDX-License-Identifier: GPL-3.0-or-later
// What the layers of one conversion are told of its options.
#ifndef KVT_CONVERTER_SETTINGS_H_
#define KVT_CONVERTER_SETTINGS_H_

#include "text/conversion_modes.h"

namespace kvt {

struct ConversionSettings {
  bool foldCase = false;          // NABCC as people write it: lower-case letters are cells
  OutputMode outputMode = OutputMode::Ichitaro;
  bool kanaInput = false;         // switch Z: lines are kana text, not Braille
  bool directConversion = false;  // switch D: no orthography rules, no right trim
  bool joinLines = false;         // switch L: paragraphs joined; hlb run twice
  bool cutSpaces = false;         // switch C: applySpaceCut on every written line
  bool screenEcho = false;        // switch P: echo every written line
  HalfWidthMode halfWidthMode = HalfWidthMode::None;
  bool kanjiReadings = false;     // switch M: the layout chooses the readings (TranslationOptions)
};

}  // namespace kvt

#endif  // KVT_CONVERTER_SETTINGS_H_

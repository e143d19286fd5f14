// SPDX-License-Identifier: GPL-3.0-or-later
// The switch settings of one conversion.
#ifndef KVT_CONVERTER_SETTINGS_H_
#define KVT_CONVERTER_SETTINGS_H_

#include "text/conversion_modes.h"

namespace kvt {

// Kind of the input file. The numbers matter: inputs below Nabcc may be pre-converted.
enum class InputKind { Auto = 0, Convert = 1, Nabcc = 2, Print = 3 };

struct ConversionSettings {
  InputKind inputKind = InputKind::Auto;
  OutputMode outputMode = OutputMode::Ichitaro;
  bool kanaInput = false;         // switch Z: lines are kana text, not Braille
  bool directConversion = false;  // switch D: no orthography rules, no right trim
  bool joinLines = false;         // switch L: pre-convert through "ZEPWA$$$.BSE"
  bool cutSpaces = false;         // switch C: applySpaceCut on every written line
  bool screenEcho = false;        // switch P: echo every written line
  HalfWidthMode halfWidthMode = HalfWidthMode::None;
  bool batchInputSwitch = false;  // switch J was given
  bool utf8 = false;              // switch U: UTF-8 text in and out
};

}  // namespace kvt

#endif  // KVT_CONVERTER_SETTINGS_H_

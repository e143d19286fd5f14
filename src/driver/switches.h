// SPDX-License-Identifier: GPL-3.0-or-later
// The switches of one run of the program, as the command line sets them and
// the naming and the input's kind complete them.
#ifndef KVT_DRIVER_SWITCHES_H_
#define KVT_DRIVER_SWITCHES_H_

#include "text/conversion_modes.h"

namespace kvt {

// Kind of the input file. The numbers matter: inputs below Nabcc may be pre-converted.
enum class InputKind { Auto = 0, Convert = 1, Nabcc = 2, Print = 3 };

struct Switches {
  InputKind inputKind = InputKind::Auto;
  OutputMode outputMode = OutputMode::Ichitaro;
  bool kanaInput = false;         // switch Z: lines are kana text, not Braille
  bool directConversion = false;  // switch D: no orthography rules, no right trim
  bool joinLines = false;         // switch L: paragraphs joined (and hlb run twice)
  bool cutSpaces = false;         // switch C: the space cut on every written line
  bool screenEcho = false;        // switch P: echo every written line
  HalfWidthMode halfWidthMode = HalfWidthMode::None;
  bool batchInputSwitch = false;  // switch J was given
  bool utf8 = false;              // switch U: UTF-8 text in and out
  bool kanji = false;             // switch M: kanji-kana print
  bool halfKatakanaSwitch = false;  // switch K was given
};

}  // namespace kvt

#endif  // KVT_DRIVER_SWITCHES_H_

// The switch settings of one run and the enumerations that the subsystems share.
#ifndef KVT_DRIVER_SETTINGS_H_
#define KVT_DRIVER_SETTINGS_H_

namespace kvt {

// Kind of the input file. The numbers matter: inputs below Nabcc may be pre-converted.
enum class InputKind { Auto = 0, Convert = 1, Nabcc = 2, Print = 3 };

// Kind of output; also the index of the completion message.
enum class OutputMode { Ichitaro = 0, HiraganaText = 1, HalfKatakana = 2 };

// Switches H and A: which full-width characters become half-width in full-width output.
enum class HalfWidthMode { None = 0, DigitsOnly = 1, AlphanumericsAndSymbols = 2 };

struct ConversionSettings {
  InputKind inputKind = InputKind::Auto;
  OutputMode outputMode = OutputMode::Ichitaro;
  bool kanaInput = false;         // switch Z: lines are kana text, not Braille
  bool directConversion = false;  // switch D: no orthography rules, no right trim
  bool joinLines = false;         // switch L: pre-convert through "ZEPWA$$$.BSE"
  bool cutSpaces = false;         // switch C: applySpaceCut on every written line
  bool screenEcho = false;        // switch P: echo every written line
  HalfWidthMode halfWidthMode = HalfWidthMode::None;
};

}  // namespace kvt

#endif  // KVT_DRIVER_SETTINGS_H_

// SPDX-License-Identifier: GPL-3.0-or-later
// The forms of output that the layers of the conversion share.
#ifndef KVT_TEXT_CONVERSION_MODES_H_
#define KVT_TEXT_CONVERSION_MODES_H_

namespace kvt {

// Kind of output; also the index of the completion message.
enum class OutputMode { Ichitaro = 0, HiraganaText = 1, HalfKatakana = 2 };

// Switches H and A: which full-width characters become half-width in full-width output.
enum class HalfWidthMode { None = 0, DigitsOnly = 1, AlphanumericsAndSymbols = 2 };

}  // namespace kvt

#endif  // KVT_TEXT_CONVERSION_MODES_H_

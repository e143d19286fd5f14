// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/character_class.h"

#include <array>
#include <cstdint>
#include <iterator>

#include "text/sjis.h"

namespace kvt {
namespace {

// The full-width symbols of the marked class, as Shift-JIS codes: the
// full-width forms of ASCII "!" to "~" in ASCII order, then those of
// the half-width punctuation 0xA1-0xA5, 0xB0, 0xDE and 0xDF. This is not the
// width table of the text operations: 0x27, 0x3C, 0x3E and 0x7E appear here as
// ’ ＜ ＞ ￣ (the forms the hiragana conversion writes), and there is no
// full-width space.
constexpr std::uint16_t kFullWidthSymbolTable[] = {
    0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169,  // ！”＃＄％＆’（
    0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E,          // ）＊＋，－．／
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,  // ０-７
    0x8257, 0x8258,                                                  // ８９
    0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197,          // ：；＜＝＞？＠
    0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266, 0x8267,  // Ａ-Ｈ
    0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, 0x826F,  // Ｉ-Ｐ
    0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277,  // Ｑ-Ｘ
    0x8278, 0x8279,                                                  // ＹＺ
    0x816D, 0x818F, 0x816E, 0x814F, 0x8151, 0x814D,                  // ［￥］＾＿｀
    0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, 0x8288,  // ａ-ｈ
    0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290,  // ｉ-ｐ
    0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297, 0x8298,  // ｑ-ｘ
    0x8299, 0x829A,                                                  // ｙｚ
    0x816F, 0x8162, 0x8170, 0x8150,                                  // ｛｜｝￣
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x815B, 0x814A, 0x814B,  // 。「」、・ー゛゜
};
static_assert(std::size(kFullWidthSymbolTable) == 102);

// All symbols of the table lie in 0x8140-0x829E, serial codes 256-537.
constexpr int kSymbolFirstCode = 256;
constexpr int kSymbolLastCode = 537;
constexpr int kHiraganaSmallA = 538;     // ぁ
constexpr int kHiraganaRo = 614;         // ろ
constexpr int kHiraganaWa = 616;         // わ
constexpr int kHiraganaWo = 619;         // を
constexpr int kHiraganaN = 620;          // ん
constexpr int kSpaceMarkerCode = 11535;  // 0xFC 0xFC
static_assert(serialCodeOf(0x8140) == kSymbolFirstCode && serialCodeOf(0x829E) == kSymbolLastCode);
static_assert(serialCodeOf(0x829F) == kHiraganaSmallA && serialCodeOf(0x82EB) == kHiraganaRo);
static_assert(serialCodeOf(0x82ED) == kHiraganaWa && serialCodeOf(0x82F0) == kHiraganaWo &&
              serialCodeOf(0x82F1) == kHiraganaN && serialCodeOf(0xFCFC) == kSpaceMarkerCode);

// Membership of the symbol table, indexed by serial code - 256.
using SymbolSet = std::array<bool, kSymbolLastCode - kSymbolFirstCode + 1>;
constexpr SymbolSet makeSymbolSet() {
  SymbolSet set{};
  for (std::uint16_t sjis : kFullWidthSymbolTable) set[serialCodeOf(sjis) - kSymbolFirstCode] = true;
  return set;
}
constexpr SymbolSet kMarkedSymbols = makeSymbolSet();

constexpr bool tableIsWellFormed() {
  int distinct = 0;
  for (bool marked : kMarkedSymbols) distinct += marked ? 1 : 0;
  for (std::uint16_t sjis : kFullWidthSymbolTable) {
    if (sjis < 0x8140 || sjis > 0x829E || (sjis & 0xFF) == 0x7F) return false;
  }
  return distinct == static_cast<int>(std::size(kFullWidthSymbolTable));
}
static_assert(tableIsWellFormed(), "symbol codes must be distinct and lie in 0x8140-0x829E");

}  // namespace

int characterClass(int code) {
  if (code < kSymbolFirstCode) return kUnmarkedClass;  // every single byte
  if (code <= kSymbolLastCode) {
    return kMarkedSymbols[code - kSymbolFirstCode] ? kMarkedClass : kUnmarkedClass;
  }
  if (code <= kHiraganaRo || code == kHiraganaWa || code == kHiraganaWo || code == kHiraganaN ||
      code == kSpaceMarkerCode) {
    return kMarkedClass;
  }
  return kUnmarkedClass;
}

}  // namespace kvt

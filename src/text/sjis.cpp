// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/sjis.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "text/kvt_error.h"

namespace kvt {

namespace {

[[noreturn]] void illegalCall(const char* what) { throw KvtError(Fault::IllegalFunctionCall, what); }

unsigned char byteAt(std::string_view s, std::size_t at) {
  return static_cast<unsigned char>(s[at]);
}

// The full-width space as it appears at a character boundary.
bool isWhiteAt(std::string_view s, std::size_t at) {
  if (s[at] == ' ') return true;
  return byteAt(s, at) == 0x81 && at + 1 < s.size() && byteAt(s, at + 1) == 0x40;
}

constexpr int kFirstSerialCode = 256;

constexpr int serialCode(std::uint16_t sjis) { return serialCodeOf(sjis); }

// Width table: the full-width Shift-JIS code of each single byte that has one,
// 0 for the bytes that toFullWidth copies unchanged.
using WidthTable = std::array<std::uint16_t, 256>;

constexpr WidthTable makeWidthTable() {
  WidthTable t{};
  constexpr std::uint16_t kAsciiPunct[] = {
      0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x814C,  // 0x20-0x27
      0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E,  // 0x28-0x2F
  };
  for (int i = 0; i < 16; ++i) t[0x20 + i] = kAsciiPunct[i];
  for (int i = 0; i < 10; ++i) t[0x30 + i] = 0x824F + i;
  t[0x3A] = 0x8146;
  t[0x3B] = 0x8147;
  t[0x3C] = 0x8171;
  t[0x3D] = 0x8181;
  t[0x3E] = 0x8172;
  t[0x3F] = 0x8148;
  t[0x40] = 0x8197;
  for (int i = 0; i < 26; ++i) t[0x41 + i] = 0x8260 + i;
  t[0x5B] = 0x816D;
  t[0x5C] = 0x818F;  // the yen sign, as the byte 0x5C shows on a Japanese display
  t[0x5D] = 0x816E;
  t[0x5E] = 0x814F;
  t[0x5F] = 0x8151;
  t[0x60] = 0x814D;
  for (int i = 0; i < 26; ++i) t[0x61 + i] = 0x8281 + i;
  t[0x7B] = 0x816F;
  t[0x7C] = 0x8162;
  t[0x7D] = 0x8170;
  t[0x7E] = 0x8160;
  // Half-width kana 0xA1-0xDF: punctuation, then the katakana, then the two marks.
  constexpr std::uint16_t kKana[] = {
      0x8142, 0x8175, 0x8176, 0x8141, 0x8145,          // ｡｢｣､･
      0x8392,                                          // ｦ
      0x8340, 0x8342, 0x8344, 0x8346, 0x8348,          // ｧｨｩｪｫ
      0x8383, 0x8385, 0x8387,                          // ｬｭｮ
      0x8362,                                          // ｯ
      0x815B,                                          // ｰ
      0x8341, 0x8343, 0x8345, 0x8347, 0x8349,          // ｱｲｳｴｵ
      0x834A, 0x834C, 0x834E, 0x8350, 0x8352, 0x8354,  // ｶｷｸｹｺｻ
      0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360,  // ｼｽｾｿﾀﾁ
      0x8363, 0x8365, 0x8367,                          // ﾂﾃﾄ
      0x8369, 0x836A, 0x836B, 0x836C, 0x836D,          // ﾅﾆﾇﾈﾉ
      0x836E, 0x8371, 0x8374, 0x8377, 0x837A,          // ﾊﾋﾌﾍﾎ
      0x837D, 0x837E, 0x8380, 0x8381, 0x8382,          // ﾏﾐﾑﾒﾓ
      0x8384, 0x8386, 0x8388,                          // ﾔﾕﾖ
      0x8389, 0x838A, 0x838B, 0x838C, 0x838D,          // ﾗﾘﾙﾚﾛ
      0x838F, 0x8393,                                  // ﾜﾝ
      0x814A, 0x814B,                                  // ﾞﾟ
  };
  static_assert(std::size(kKana) == 0xDF - 0xA1 + 1);
  for (int i = 0; i < static_cast<int>(std::size(kKana)); ++i) t[0xA1 + i] = kKana[i];
  return t;
}

constexpr WidthTable kWidthTable = makeWidthTable();

// Kana reduction: the plain half-width kana of each kana, voicing dropped,
// indexed by position in the JIS kana row (hiragana code - 538, katakana code
// - 632). Hiragana use entries 0-82; 83-85 are ヴ, ヵ and ヶ.
constexpr unsigned char kKanaReduction[] = {
    0xA7, 0xB1, 0xA8, 0xB2, 0xA9, 0xB3, 0xAA, 0xB4, 0xAB, 0xB5,  // ぁあぃいぅうぇえぉお
    0xB6, 0xB6, 0xB7, 0xB7, 0xB8, 0xB8, 0xB9, 0xB9, 0xBA, 0xBA,  // かがきぎくぐけげこご
    0xBB, 0xBB, 0xBC, 0xBC, 0xBD, 0xBD, 0xBE, 0xBE, 0xBF, 0xBF,  // さざしじすずせぜそぞ
    0xC0, 0xC0, 0xC1, 0xC1, 0xAF, 0xC2, 0xC2, 0xC3, 0xC3, 0xC4,  // ただちぢっつづてでと
    0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCA, 0xCA, 0xCB,  // どなにぬねのはばぱひ
    0xCB, 0xCB, 0xCC, 0xCC, 0xCC, 0xCD, 0xCD, 0xCD, 0xCE, 0xCE,  // びぴふぶぷへべぺほぼ
    0xCE, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xAC, 0xD4, 0xAD, 0xD5,  // ぽまみむめもゃやゅゆ
    0xAE, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDC, 0xB2,  // ょよらりるれろゎわゐ
    0xB4, 0xA6, 0xDD, 0xB3, 0xB6, 0xB9,                          // ゑをんヴヵヶ
};
static_assert(std::size(kKanaReduction) == 86);

constexpr int kHiraganaFirst = 538;
constexpr int kHiraganaLast = 620;  // ん
constexpr int kKatakanaFirst = 632;
constexpr int kKatakanaLast = 717;  // ヶ

// toHalfWidth's table, by serial code from 256 (the full-width space) to ヶ:
// the width table read backwards, and where it has nothing, the kana reduction.
// 0 means the character is copied unchanged.
constexpr int kHalfTableSize = kKatakanaLast - kFirstSerialCode + 1;
using HalfTable = std::array<unsigned char, kHalfTableSize>;

constexpr HalfTable makeHalfTable() {
  HalfTable t{};
  for (int code = kHiraganaFirst; code <= kHiraganaLast; ++code)
    t[code - kFirstSerialCode] = kKanaReduction[code - kHiraganaFirst];
  for (int code = kKatakanaFirst; code <= kKatakanaLast; ++code)
    t[code - kFirstSerialCode] = kKanaReduction[code - kKatakanaFirst];
  std::array<bool, kHalfTableSize> fromWidth{};
  for (int b = 0; b < 256; ++b) {
    if (kWidthTable[b] == 0) continue;
    const int index = serialCode(kWidthTable[b]) - kFirstSerialCode;
    // Two bytes with one full-width form would make the reverse reading ambiguous.
    if (index < 0 || index >= kHalfTableSize || fromWidth[index]) throw "bad width table";
    fromWidth[index] = true;
    t[index] = static_cast<unsigned char>(b);
  }
  return t;
}

constexpr HalfTable kHalfTable = makeHalfTable();

}  // namespace

// --- Byte operations -------------------------------------------------------








bool isCharStart(std::string_view s, std::size_t at) {
  std::size_t leads = 0;
  while (leads < at && isLeadByte(byteAt(s, at - leads - 1))) ++leads;
  return leads % 2 == 0;
}

std::string_view trimLeftView(std::string_view s) {
  std::size_t at = 0;
  while (at < s.size() && isWhiteAt(s, at)) at += charLengthAt(s, at);
  return s.substr(at);
}

std::string_view trimRightView(std::string_view s) {
  // Whole characters are taken off the end, so a trail byte is never taken for
  // white space. Each test looks back only over the lead-range bytes before the
  // candidate, which are not white space: the whole trim stays linear.
  std::size_t end = s.size();
  for (;;) {
    if (end >= 1 && s[end - 1] == ' ' && isCharStart(s, end - 1)) {
      end -= 1;
    } else if (end >= 2 && byteAt(s, end - 2) == 0x81 && byteAt(s, end - 1) == 0x40 &&
               isCharStart(s, end - 2)) {
      end -= 2;
    } else {
      return s.substr(0, end);
    }
  }
}

SjisString trimLeft(std::string_view s) { return SjisString(trimLeftView(s)); }

SjisString trimRight(std::string_view s) { return SjisString(trimRightView(s)); }


SjisString upperCase(std::string_view s) {
  SjisString r(s);
  for (std::size_t at = 0; at < r.size();) {
    const std::size_t len = charLengthAt(r, at);
    const unsigned char b = byteAt(r, at);
    if (len == 1) {
      if (b >= 'a' && b <= 'z') r[at] = static_cast<char>(b - 'a' + 'A');
    } else if (b == 0x82) {
      const unsigned char t = byteAt(r, at + 1);
      if (t >= 0x81 && t <= 0x9A) r[at + 1] = static_cast<char>(t - 0x81 + 0x60);
    }
    at += len;
  }
  return r;
}



long indentation(std::string_view s) {
  std::size_t at = 0;
  while (at < s.size() && isWhiteAt(s, at)) at += charLengthAt(s, at);
  return static_cast<long>(at);
}

// --- Character operations --------------------------------------------------







void internal::illegalCharacterCode(const char* what) { illegalCall(what); }



int fullWidthCode(unsigned char b) {
  const std::uint16_t full = kWidthTable[b];
  return full == 0 ? 0 : serialCode(full);
}

unsigned char halfWidthByte(int code) {
  if (code < kFirstSerialCode || code > kKatakanaLast) return 0;
  return kHalfTable[code - kFirstSerialCode];
}


SjisString toFullWidth(std::string_view s) {
  SjisString r;
  r.reserve(s.size() * 2);
  for (std::size_t at = 0; at < s.size();) {
    const std::size_t len = charLengthAt(s, at);
    const std::uint16_t full = len == 1 ? kWidthTable[byteAt(s, at)] : 0;
    if (full != 0) {
      r += static_cast<char>(full >> 8);
      r += static_cast<char>(full & 0xFF);
    } else {
      r.append(s.substr(at, len));
    }
    at += len;
  }
  return r;
}


}  // namespace kvt

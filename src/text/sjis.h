// SPDX-License-Identifier: GPL-3.0-or-later
// Shift-JIS byte strings and the operations on them that the program uses.
// Offsets count from 0. A damaged double-byte character met where a character
// code is needed throws KvtError(Fault::IllegalFunctionCall).
//
// A character is one byte, or a lead byte (0x81-0x9F, 0xE0-0xFC) with the byte
// after it; a lead byte that is the last byte of a string is a character alone.
#ifndef KVT_TEXT_SJIS_H_
#define KVT_TEXT_SJIS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvt {

using SjisString = std::string;

constexpr bool isLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Byte length of the character that starts at byte offset `at` (0-based) of s.
inline std::size_t charLengthAt(std::string_view s, std::size_t at) {
  return (isLeadByte(static_cast<unsigned char>(s[at])) && at + 1 < s.size()) ? 2 : 1;
}

// The number of lead bytes in s / of its bytes from `limit` up. Plain counting
// loops, which the compiler turns into many bytes per instruction: they pick the
// fast paths for the usual line of single-byte cells.
inline std::size_t countLeadBytes(std::string_view s) {
  std::size_t n = 0;
  for (char b : s) n += isLeadByte(static_cast<unsigned char>(b)) ? 1 : 0;
  return n;
}
inline std::size_t countBytesFrom(std::string_view s, unsigned char limit) {
  std::size_t n = 0;
  for (char b : s) n += static_cast<unsigned char>(b) >= limit ? 1 : 0;
  return n;
}

// Whether a character of s starts at byte offset `at` (0-based). REQUIRES: at <
// s.size(). Looks back only over the lead-range bytes right before `at`: a byte
// that cannot lead ends a character, and the lead-range bytes after it pair up,
// so `at` starts a character when their number is even.
bool isCharStart(std::string_view s, std::size_t at);

// --- Byte operations -------------------------------------------------------
// Whole characters only: a trail byte 0x81 followed by 0x40 is not a full-width space.
SjisString trimLeft(std::string_view s);
SjisString trimRight(std::string_view s);
// The same without a copy: the part of s that trimLeft / trimRight keep.
std::string_view trimLeftView(std::string_view s);
std::string_view trimRightView(std::string_view s);
// Single bytes a-z become A-Z and full-width ａ-ｚ become Ａ-Ｚ; no byte moves.
SjisString upperCase(std::string_view s);

// Bytes of leading white space (0x20 and the full-width space 0x81 0x40).
long indentation(std::string_view s);

// --- Character operations --------------------------------------------------
// Each single byte that has a full-width form becomes it; every other
// character is copied unchanged.
SjisString toFullWidth(std::string_view s);

// The serial code numbering as plain arithmetic on a Shift-JIS code (lead byte
// high): 256 for 0x8140, counting the valid trail bytes 0x40-0x7E and 0x80-0xFC
// of each lead byte 0x81-0x9F and 0xE0-0xFC in order. REQUIRES: a lead byte
// and a valid trail byte / 256 <= code <= 11535.
constexpr int serialCodeOf(std::uint16_t sjis) {
  const int lead = sjis >> 8;
  const int trail = sjis & 0xFF;
  const int leadIndex = lead <= 0x9F ? lead - 0x81 : lead - 0xC1;
  const int trailIndex = trail <= 0x7E ? trail - 0x40 : trail - 0x41;
  return 256 + leadIndex * 188 + trailIndex;
}
constexpr std::uint16_t sjisOfSerialCode(int code) {
  const int n = code - 256;
  int lead = 0x81 + n / 188;
  if (lead >= 0xA0) lead += 0x40;
  int trail = 0x40 + n % 188;
  if (trail >= 0x7F) trail += 1;
  return static_cast<std::uint16_t>(lead << 8 | trail);
}
static_assert(serialCodeOf(0x8140) == 256 && serialCodeOf(0xFCFC) == 11535);
static_assert(sjisOfSerialCode(256) == 0x8140 && sjisOfSerialCode(11535) == 0xFCFC);
static_assert(sjisOfSerialCode(serialCodeOf(0x9F80)) == 0x9F80);

namespace internal {
// Throws KvtError(Fault::IllegalFunctionCall); out of line, for the inline operations.
[[noreturn]] void illegalCharacterCode(const char* what);
}  // namespace internal

constexpr bool isValidTrail(unsigned char t) { return t >= 0x40 && t <= 0xFC && t != 0x7F; }

// Serial code of the character at byte offset `at` (0-based); a damaged
// double-byte character throws KvtError(Fault::IllegalFunctionCall).
// Inline: the batch-input shaping asks it for every character.
inline int charCodeAt(std::string_view s, std::size_t at) {
  if (at >= s.size()) internal::illegalCharacterCode("charCode: no character there");
  const auto lead = static_cast<unsigned char>(s[at]);
  if (charLengthAt(s, at) == 1) return lead;
  const auto trail = static_cast<unsigned char>(s[at + 1]);
  if (!isValidTrail(trail)) internal::illegalCharacterCode("charCode: invalid trail byte");
  return serialCodeOf(static_cast<std::uint16_t>(lead << 8 | trail));
}

// The width conversions one character at a time: the serial code of the
// full-width form that toFullWidth gives the single byte b, and the single byte
// that toHalfWidth gives the character with serial code `code`; 0 when the
// conversion copies the character unchanged.
int fullWidthCode(unsigned char b);
unsigned char halfWidthByte(int code);

}  // namespace kvt

#endif  // KVT_TEXT_SJIS_H_

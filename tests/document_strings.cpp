// SPDX-License-Identifier: GPL-3.0-or-later
#include "document_strings.h"

#include <algorithm>
#include <cstdint>

#include "text/kvt_error.h"

namespace kvt {

namespace {

// Implements 1-based string operations over Shift-JIS text, one family counting bytes and the
// other counting characters. The byte family converts a position to an offset by subtracting one,
// while the character family has to walk from the front with charLengthAt, so its cost grows with
// the position. Negative lengths and positions below 1 throw through illegalCall before any text
// is touched; lengths that run past the end are cut instead. No state is kept between calls.
constexpr int kFirstSerialCode = 256;
// Codes from 256 up number the double-byte characters without gaps: 60 lead bytes times 188 trail
// bytes is 11280, so the last code is 256 + 11280 - 1 = 11535.
constexpr int kLastSerialCode = 11535;

[[noreturn]] void illegalCall(const char* what) { throw KvtError(Fault::IllegalFunctionCall, what); }

unsigned char byteAt(std::string_view s, std::size_t at) {
  return static_cast<unsigned char>(s[at]);
}

// Byte offset of character number `n` (1-based), or s.size() when s has fewer.
std::size_t offsetOfChar(std::string_view s, long n) {
  std::size_t at = 0;
  // Stops at the end of s, so charMid turns a start that is too large into an empty result, while
  // charReplace tests for it and throws.
  for (long i = 1; i < n && at < s.size(); ++i) at += charLengthAt(s, at);
  return at;
}

// Byte length of the first `n` characters from byte offset `at` (fewer at the end).
std::size_t bytesOfChars(std::string_view s, std::size_t at, long n) {
  std::size_t end = at;
  for (long i = 0; i < n && end < s.size(); ++i) end += charLengthAt(s, end);
  return end - at;
}

}  // namespace

long byteLength(std::string_view s) { return static_cast<long>(s.size()); }

SjisString left(std::string_view s, long n) {
  if (n < 0) illegalCall("left: negative length");
  return SjisString(s.substr(0, static_cast<std::size_t>(n)));
}

SjisString right(std::string_view s, long n) {
  if (n < 0) illegalCall("right: negative length");
  const std::size_t count = std::min(s.size(), static_cast<std::size_t>(n));
  return SjisString(s.substr(s.size() - count));
}

SjisString mid(std::string_view s, long start) {
  if (start < 1) illegalCall("mid: start before the first byte");
  const auto from = static_cast<std::size_t>(start - 1);
  // substr throws std::out_of_range for an offset beyond the end, so such a start is answered here
  // with an empty string.
  return from >= s.size() ? SjisString() : SjisString(s.substr(from));
}

SjisString mid(std::string_view s, long start, long n) {
  if (start < 1 || n < 0) illegalCall("mid: start or length out of range");
  const auto from = static_cast<std::size_t>(start - 1);
  return from >= s.size() ? SjisString() : SjisString(s.substr(from, static_cast<std::size_t>(n)));
}

long find(long start, std::string_view s, std::string_view pattern) {
  if (start < 1) illegalCall("find: start before the first byte");
  if (s.empty()) return 0;
  const auto from = static_cast<std::size_t>(start - 1);
  // Tested before the empty pattern: in "abc" an empty pattern is found at start 3, but start 4
  // gives 0.
  if (from >= s.size()) return 0;
  if (pattern.empty()) return start;
  const std::size_t at = s.find(pattern, from);
  return at == std::string_view::npos ? 0 : static_cast<long>(at + 1);
}

SjisString spaces(long n) {
  if (n < 0) illegalCall("spaces: negative count");
  return SjisString(static_cast<std::size_t>(n), ' ');
}

void overwrite(SjisString& target, long start, long n, std::string_view r) {
  if (start < 1 || n < 0 || start > byteLength(target)) {
    illegalCall("overwrite: start or length out of range");
  }
  const auto from = static_cast<std::size_t>(start - 1);
  // The smallest of the three limits wins, so target keeps its length. With "abcdef", start 5, n
  // 10 and "XYZ", the limits are 10, 2 and 3, and the result is "abcdXY".
  const std::size_t count = std::min({static_cast<std::size_t>(n), target.size() - from, r.size()});
  target.replace(from, count, r.substr(0, count));
}

long charCount(std::string_view s) {
  long count = 0;
  for (std::size_t at = 0; at < s.size(); at += charLengthAt(s, at)) ++count;
  return count;
}

SjisString charMid(std::string_view s, long start, long n) {
  if (start < 1 || n < 0) illegalCall("charMid: start or length out of range");
  const std::size_t at = offsetOfChar(s, start);
  return SjisString(s.substr(at, bytesOfChars(s, at, n)));
}

long charFind(long start, std::string_view s, std::string_view pattern) {
  if (start < 1) illegalCall("charFind: start before the first character");
  if (s.empty()) return 0;
  // The limit here is the byte length, not the character count: "a" followed by one double-byte
  // character accepts start 3 although it has two characters.
  if (pattern.empty()) return start <= byteLength(s) ? start : 0;
  long number = 1;
  std::size_t at = 0;
  for (; number < start && at < s.size(); ++number) at += charLengthAt(s, at);
  for (; at < s.size(); ++number) {
    // Compares only where a character begins, so "A" (0x41) is not found inside 0x83 0x41, as the
    // byte search find would do.
    if (s.compare(at, pattern.size(), pattern) == 0) return number;
    at += charLengthAt(s, at);
  }
  return 0;
}

int charCode(std::string_view s) {
  if (s.empty()) illegalCall("charCode: empty string");
  return charCodeAt(s, 0);
}

SjisString charFromCode(int code) {
  SjisString r;
  appendCharFromCode(r, code);
  return r;
}

void appendCharFromCode(SjisString& out, int code) {
  if (code < 0 || code > kLastSerialCode) illegalCall("charFromCode: code out of range");
  // Codes below 256 become that single byte, even one that would be a lead byte in running text.
  if (code < kFirstSerialCode) {
    out += static_cast<char>(code);
    return;
  }
  const std::uint16_t sjis = sjisOfSerialCode(code);
  const char bytes[] = {static_cast<char>(sjis >> 8), static_cast<char>(sjis & 0xFF)};
  out.append(bytes, 2);
}

void charReplace(SjisString& target, long start, long n, std::string_view r) {
  if (start < 1 || n < 0) illegalCall("charReplace: start or length out of range");
  const std::size_t at = offsetOfChar(target, start);
  if (at >= target.size()) illegalCall("charReplace: start beyond the last character");
  // n is cut to the characters of target from start on, then to those of r.
  long available = 0;
  for (std::size_t end = at; available < n && end < target.size(); ++available) {
    end += charLengthAt(target, end);
  }
  const std::size_t replacementBytes = bytesOfChars(r, 0, available);
  // r may hold fewer characters than available, so they are recounted to remove equally many from
  // target. For "abcd", start 2, n 3 and a single double-byte r, available is 3 but count is 1:
  // only "b" goes, and target grows by one byte.
  const long count = charCount(r.substr(0, replacementBytes));
  target.replace(at, bytesOfChars(target, at, count), r.substr(0, replacementBytes));
}

SjisString toHalfWidth(std::string_view s) {
  SjisString r;
  r.reserve(s.size());
  for (std::size_t at = 0; at < s.size();) {
    const std::size_t len = charLengthAt(s, at);
    unsigned char half = 0;
    // The trail byte is checked before the code is looked up, so damaged pairs are copied
    // unchanged rather than rejected.
    if (len == 2 && isValidTrail(byteAt(s, at + 1))) {
      half = halfWidthByte(serialCodeOf(static_cast<std::uint16_t>(byteAt(s, at) << 8 | byteAt(s, at + 1))));
    }
    // Zero means the character has no half-width form.
    if (half != 0) {
      r += static_cast<char>(half);
    } else {
      r.append(s.substr(at, len));
    }
    at += len;
  }
  return r;
}

long find(std::string_view s, std::string_view pattern) { return find(1, s, pattern); }

bool compare(std::string_view a, std::string_view b) { return a == b; }

long charFind(std::string_view s, std::string_view pattern) { return charFind(1, s, pattern); }

}  // namespace kvt

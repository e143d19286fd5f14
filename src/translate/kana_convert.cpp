// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/kana_convert.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/byte_writer.h"
#include "translate/code_tables.h"

namespace kvt {

namespace {

// Serial codes of the kana rows: a katakana is the hiragana of the same
// position plus 94, and position i of either row has KanaOrderList entry i.
constexpr int kHiraganaRow = 538;        // ぁ
constexpr int kHiraganaRowEnd = 623;     // ん (620) and the three unassigned codes after it
constexpr int kKatakanaRow = 632;        // ァ
constexpr int kKatakanaRowEnd = 717;     // ヶ
constexpr int kLastPlainKatakana = 714;  // ン; ヴ, ヵ and ヶ have no hiragana
constexpr int kRowDistance = kKatakanaRow - kHiraganaRow;
constexpr int kKatakanaVu = 715;  // ヴ
constexpr int kIndexU = 5;        // ウ / う
constexpr int kIndexN = 82;       // ン / ん

constexpr int kVoicedMark = 266;      // ゛
constexpr int kSemiVoicedMark = 267;  // ゜
constexpr int kAcuteAccent = 268;     // ´, toFullWidth's form of the apostrophe
constexpr int kWaveDash = 288;        // ～, toFullWidth's form of 0x7E
constexpr int kLeftAngle = 305;       // 〈, toFullWidth's form of 0x3C
constexpr int kRightAngle = 306;      // 〉, toFullWidth's form of 0x3E
constexpr int kFullDigitFirst = 459;  // ０
constexpr int kFullDigitLast = 468;   // ９

constexpr int kRightQuote = serialCodeOf(0x8166);    // ’
constexpr int kFullLessThan = serialCodeOf(0x8183);  // ＜
constexpr int kFullGreater = serialCodeOf(0x8184);   // ＞
constexpr int kFullOverline = serialCodeOf(0x8150);  // ￣

enum class Row { Hiragana, Katakana };

// The code that the character `previous` becomes when the mark `markCode`
// follows it, or 0 when the two stay apart. A mark combines only when the
// character's KanaOrderList entry is followed by its voiced form (one place on)
// or semi-voiced form (two places on). ん and ン have no voiced form: their next
// entry is ｳﾞ, which would turn ン into ヴ and ん into an unassigned code. う and
// ウ with ゛ both become ヴ, the one character for that sound (hiragana output
// keeps it in katakana, as it does ヴ itself).
int combinedCode(int previous, int markCode, Row row) {
  const int k = previous - (row == Row::Hiragana ? kHiraganaRow : kKatakanaRow);
  if (k <= 0 || k >= 84) return 0;
  if (markCode == kVoicedMark) {
    if (k != kIndexN && kanaOrderEntry(k + 1).find('\xDE') != std::string_view::npos) {
      return previous + 1;
    }
    if (k == kIndexU) return kKatakanaVu;
    return 0;
  }
  return kanaOrderEntry(k + 2).find('\xDF') != std::string_view::npos ? previous + 2 : 0;
}

// A character as its Shift-JIS bytes in one number: a single byte below 0x100,
// else the lead byte high.
std::uint16_t sjisOfCode(int code) {
  return code < 256 ? static_cast<std::uint16_t>(code) : sjisOfSerialCode(code);
}

constexpr std::uint16_t kVoicedMarkSjis = 0x814A;      // ゛
constexpr std::uint16_t kSemiVoicedMarkSjis = 0x814B;  // ゜
static_assert(serialCodeOf(kVoicedMarkSjis) == kVoicedMark &&
              serialCodeOf(kSemiVoicedMarkSjis) == kSemiVoicedMark);

// toFullHiragana makes room for the result of this many bytes of text at a time.
constexpr std::size_t kBlockBytes = 16 * 1024;

// Builds a result one character at a time and remembers where its last
// character starts, so that a following mark can replace it in constant time.
// The caller gives an upper bound of the result's size, which is allocated at
// once; the bytes are written through plain pointers into room that the caller
// makes for each block of characters (makeRoom), and finish() cuts the string.
// The room is zero-filled as it is made, so it is made a block at a time: an
// upper bound of twice a long line costs address space, not memory.
class KanaBuilder {
 public:
  // Appends to `out`, at most `maxBytes` bytes.
  KanaBuilder(SjisString& out, std::size_t maxBytes) : out_(out) {
    const std::size_t start = out.size();
    if (start + maxBytes > out.capacity()) {
      // Through a fresh string: reserve on a full one would at least double it.
      SjisString fresh;
      fresh.reserve(start + maxBytes);
      fresh.append(out);
      out.swap(fresh);
    }
    point(start, start);
  }

  // Room for n more bytes. REQUIRES: the bytes written stay within maxBytes.
  void makeRoom(std::size_t n) {
    if (static_cast<std::size_t>(end_ - next_) >= n) return;
    const std::size_t used = static_cast<std::size_t>(next_ - begin_);
    const std::size_t last = static_cast<std::size_t>(last_ - begin_);
    out_.resize(std::min(out_.capacity(), used + n));
    point(used, last);
  }

  void finish() { out_.resize(static_cast<std::size_t>(next_ - begin_)); }

  void append(std::string_view c) {
    last_ = next_;
    assert(c.size() <= static_cast<std::size_t>(end_ - next_));
    std::memcpy(next_, c.data(), c.size());
    next_ += c.size();
  }

  // `sjis` as sjisOfCode gives it.
  void appendSjis(std::uint16_t sjis) {
    last_ = next_;
    if (sjis < 0x100) {
      assert(next_ < end_);
      *next_++ = static_cast<char>(sjis);
    } else {
      assert(end_ - next_ >= 2);
      *next_++ = static_cast<char>(sjis >> 8);
      *next_++ = static_cast<char>(sjis & 0xFF);
    }
  }

  // REQUIRES: 0 <= code <= 11535 (the code of a character).
  void appendCode(int code) { appendSjis(sjisOfCode(code)); }

  // Appends the mark with code `markCode`, or folds it into the last character.
  void appendMark(int markCode, Row row) {
    const std::string_view written(begin_, static_cast<std::size_t>(next_ - begin_));
    const int previous =
        next_ == last_ ? -1 : charCodeAt(written, static_cast<std::size_t>(last_ - begin_));
    const int combined = previous < 0 ? 0 : combinedCode(previous, markCode, row);
    if (combined != 0) {
      next_ = last_;
      appendCode(combined);
    } else {
      appendCode(markCode);
    }
  }

 private:
  void point(std::size_t used, std::size_t last) {
    begin_ = out_.data();
    next_ = begin_ + used;
    last_ = begin_ + last;
    end_ = begin_ + out_.size();
  }

  SjisString& out_;
  char* begin_;
  char* next_;  // where the next byte goes
  char* last_;  // where the last character starts; next_ while there is none
  char* end_;   // the end of the room
};

// The code of the character that toFullHiragana writes for the character with
// serial code `code`, taken in its toFullWidth form. A voiced or semi-voiced mark
// comes back as itself, for the caller to fold into the character before it.
int hiraganaCode(int code, HalfWidthMode halfWidthMode) {
  if (halfWidthMode == HalfWidthMode::AlphanumericsAndSymbols) {
    // Every character whose half-width form is printable ASCII becomes it;
    // the full-width space (half-width " ") stays.
    const unsigned char half = halfWidthByte(code);
    if (half > ' ' && half <= 0x7F) code = half;
  }
  if (code >= kKatakanaRow && code <= kLastPlainKatakana) return code - kRowDistance;
  if (code >= kFullDigitFirst && code <= kFullDigitLast) {
    return halfWidthMode == HalfWidthMode::None ? code : halfWidthByte(code);
  }
  switch (code) {
    case kAcuteAccent:
      return kRightQuote;
    case kLeftAngle:
      return kFullLessThan;
    case kRightAngle:
      return kFullGreater;
    case kWaveDash:
      return kFullOverline;
    default:
      // Includes ヴ, ヵ and ヶ, which have no hiragana and stay katakana.
      return code;
  }
}

// What toFullHiragana writes for every single byte (hiraganaCode of its
// toFullWidth form, as sjisOfCode gives it), for each HalfWidthMode: nearly
// every character of translated text is a single byte.
using SingleByteTable = std::array<std::uint16_t, 256>;
const std::array<SingleByteTable, 3> kSingleByteHiragana = [] {
  std::array<SingleByteTable, 3> table{};
  for (HalfWidthMode mode :
       {HalfWidthMode::None, HalfWidthMode::DigitsOnly, HalfWidthMode::AlphanumericsAndSymbols}) {
    for (int b = 0; b < 256; ++b) {
      const int full = fullWidthCode(static_cast<unsigned char>(b));
      table[static_cast<std::size_t>(mode)][static_cast<std::size_t>(b)] =
          sjisOfCode(hiraganaCode(full != 0 ? full : b, mode));
    }
  }
  return table;
}();

}  // namespace

SjisString toHalfKatakana(std::string_view text) {
  SjisString r;
  toHalfKatakana(text, r);
  return r;
}

void toHalfKatakana(std::string_view text, SjisString& result) {
  result.clear();
  ByteWriter out(result);
  out.reserve(text.size());  // no character gets longer: a kana becomes at most two bytes
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t len = charLengthAt(text, at);
    if (len == 1) {
      out += text[at++];  // a single byte is no kana of either row and stays
      continue;
    }
    const int code = charCodeAt(text, at);
    if (code >= kHiraganaRow && code <= kHiraganaRowEnd) {
      out += kanaOrderEntry(code - kHiraganaRow);
    } else if (code >= kKatakanaRow && code <= kKatakanaRowEnd) {
      out += kanaOrderEntry(code - kKatakanaRow);
    } else if (const unsigned char half = halfWidthByte(code); half != 0) {
      out += static_cast<char>(half);
    } else {
      out += text.substr(at, len);
    }
    at += len;
  }
}

SjisString toFullHiragana(std::string_view text, HalfWidthMode halfWidthMode) {
  SjisString r;
  toFullHiragana(text, halfWidthMode, r);
  return r;
}

// One pass over the characters of text, each taken in its toFullWidth form.
void toFullHiragana(std::string_view text, HalfWidthMode halfWidthMode, SjisString& out) {
  const SingleByteTable& singleBytes = kSingleByteHiragana[static_cast<std::size_t>(halfWidthMode)];
  out.clear();
  KanaBuilder r(out, text.size() * 2);  // no character becomes more than two bytes
  // The characters from byte `at` up to byte `end` (the last may end past it).
  const auto convert = [&](std::size_t& at, std::size_t end) {
    while (at < end) {
      const std::size_t len = charLengthAt(text, at);
      const std::uint16_t c = len == 1
                                  ? singleBytes[static_cast<unsigned char>(text[at])]
                                  : sjisOfCode(hiraganaCode(charCodeAt(text, at), halfWidthMode));
      at += len;
      if (c == kVoicedMarkSjis) {
        r.appendMark(kVoicedMark, Row::Hiragana);
      } else if (c == kSemiVoicedMarkSjis) {
        r.appendMark(kSemiVoicedMark, Row::Hiragana);
      } else {
        r.appendSjis(c);
      }
    }
  };
  std::size_t at = 0;
  if (text.size() <= kBlockBytes) {
    r.makeRoom(text.size() * 2);
    convert(at, text.size());
  } else {
    while (at < text.size()) {
      const std::size_t blockEnd = std::min(text.size(), at + kBlockBytes);
      r.makeRoom(2 * (blockEnd - at) + 2);  // the last character may end past blockEnd
      convert(at, blockEnd);
    }
  }
  r.finish();
}

void noteUnheldCharacters(std::string_view text, OutputMode outputMode, SpotNotes& notes) {
  if (outputMode != OutputMode::HalfKatakana) {
    // ヵ 0x8395 and ヶ 0x8396: a byte search, then whether the pair is one character.
    for (std::size_t at = text.find('\x83'); at != std::string_view::npos && at + 1 < text.size();
         at = text.find('\x83', at + 1)) {
      const char trail = text[at + 1];
      if ((trail == '\x95' || trail == '\x96') && isCharStart(text, at)) {
        notes.push_back({SpotKind::KatakanaKept, at, at + 2});
        ++at;
      }
    }
    return;
  }
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t len = charLengthAt(text, at);
    if (len == 2) {
      const int code = charCodeAt(text, at);
      if ((code < kHiraganaRow || code > kHiraganaRowEnd) &&
          (code < kKatakanaRow || code > kKatakanaRowEnd) && halfWidthByte(code) == 0) {
        notes.push_back({SpotKind::DoubleByteKept, at, at + len});
      }
    }
    at += len;
  }
}

SjisString toFullKatakana(std::string_view text) {
  const SjisString t = toFullWidth(text);
  SjisString out;
  KanaBuilder r(out, t.size());  // every character keeps its size or folds into another
  r.makeRoom(t.size());
  for (std::size_t at = 0; at < t.size();) {
    const std::size_t len = charLengthAt(t, at);
    const std::string_view c = std::string_view(t).substr(at, len);
    const int code = charCodeAt(t, at);
    at += len;
    if (code >= kHiraganaRow && code <= kHiraganaRowEnd) {
      r.appendCode(code + kRowDistance);
    } else if (code == kVoicedMark || code == kSemiVoicedMark) {
      r.appendMark(code, Row::Katakana);
    } else {
      r.append(c);
    }
  }
  r.finish();
  return out;
}

}  // namespace kvt

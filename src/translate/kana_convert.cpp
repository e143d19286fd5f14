#include "translate/kana_convert.h"

#include <array>
#include <cstdint>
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
// entry is ｳﾞ, which would turn ン into ヴ and ん into an unassigned code.
int combinedCode(int previous, int markCode, Row row) {
  const int k = previous - (row == Row::Hiragana ? kHiraganaRow : kKatakanaRow);
  if (k <= 0 || k >= 84) return 0;
  if (markCode == kVoicedMark) {
    if (k != kIndexN && kanaOrderEntry(k + 1).find('\xDE') != std::string_view::npos) {
      return previous + 1;
    }
    // Katakana alone have a voiced ウ.
    if (row == Row::Katakana && k == kIndexU) return kKatakanaVu;
    return 0;
  }
  return kanaOrderEntry(k + 2).find('\xDF') != std::string_view::npos ? previous + 2 : 0;
}

// Builds a result one character at a time and remembers where its last
// character starts and its code, so that a following mark can replace it in
// constant time.
class KanaBuilder {
 public:
  // Appends to `out`.
  explicit KanaBuilder(SjisString& out, std::size_t capacity) : text_(out) {
    text_.reserve(capacity);
  }

  void append(std::string_view c) {
    lastAt_ = text_.size();
    lastCode_ = charCodeAt(c, 0);
    text_ += c;
  }

  // REQUIRES: 0 <= code <= 11535 (the code of a character).
  void appendCode(int code) {
    lastAt_ = text_.size();
    lastCode_ = code;
    if (code < 256) {
      text_ += static_cast<char>(code);
    } else {
      const std::uint16_t sjis = sjisOfSerialCode(code);
      text_ += static_cast<char>(sjis >> 8);
      text_ += static_cast<char>(sjis & 0xFF);
    }
  }

  // Appends the mark with code `markCode`, or folds it into the last character.
  void appendMark(int markCode, Row row) {
    const int combined = lastCode_ < 0 ? 0 : combinedCode(lastCode_, markCode, row);
    if (combined != 0) {
      text_.truncate(lastAt_);
      appendCode(combined);
    } else {
      appendCode(markCode);
    }
  }

 private:
  ByteWriter text_;
  std::size_t lastAt_ = 0;
  int lastCode_ = -1;  // -1 while there is no character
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

// hiraganaCode of every single byte in its toFullWidth form, for each
// HalfWidthMode: nearly every character of translated text is a single byte.
using SingleByteCodes = std::array<int, 256>;
const std::array<SingleByteCodes, 3> kSingleByteHiragana = [] {
  std::array<SingleByteCodes, 3> table{};
  for (HalfWidthMode mode :
       {HalfWidthMode::None, HalfWidthMode::DigitsOnly, HalfWidthMode::AlphanumericsAndSymbols}) {
    for (int b = 0; b < 256; ++b) {
      const int full = fullWidthCode(static_cast<unsigned char>(b));
      table[static_cast<std::size_t>(mode)][static_cast<std::size_t>(b)] =
          hiraganaCode(full != 0 ? full : b, mode);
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
  out.reserve(text.size() * 2);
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
  const SingleByteCodes& singleBytes = kSingleByteHiragana[static_cast<std::size_t>(halfWidthMode)];
  out.clear();
  KanaBuilder r(out, text.size() * 2);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t len = charLengthAt(text, at);
    const int code = len == 1 ? singleBytes[static_cast<unsigned char>(text[at])]
                              : hiraganaCode(charCodeAt(text, at), halfWidthMode);
    at += len;
    if (code == kVoicedMark || code == kSemiVoicedMark) {
      r.appendMark(code, Row::Hiragana);
    } else {
      r.appendCode(code);
    }
  }
}

SjisString toFullKatakana(std::string_view text) {
  const SjisString t = toFullWidth(text);
  SjisString out;
  {
    KanaBuilder r(out, t.size());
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
  }  // the builder's writer puts out in its final size
  return out;
}

}  // namespace kvt

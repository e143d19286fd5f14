#include "translate/kana_convert.h"

#include <string_view>
#include <utility>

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

constexpr std::string_view kRightQuote = "\x81\x66";    // ’
constexpr std::string_view kFullLessThan = "\x81\x83";  // ＜
constexpr std::string_view kFullGreater = "\x81\x84";   // ＞
constexpr std::string_view kFullOverline = "\x81\x50";  // ￣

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
// character starts, so that a following mark can replace it in constant time.
class KanaBuilder {
 public:
  explicit KanaBuilder(std::size_t capacity) { text_.reserve(capacity); }

  void append(std::string_view c) {
    lastAt_ = text_.size();
    text_.append(c);
  }

  // Serial code of the last character, -1 when there is none.
  int lastCode() const { return text_.size() == lastAt_ ? -1 : charCodeAt(text_, lastAt_); }

  void replaceLast(int code) {
    text_.resize(lastAt_);
    text_ += charFromCode(code);
  }

  // Appends the mark with code `markCode`, or folds it into the last character.
  void appendMark(std::string_view mark, int markCode, Row row) {
    const int previous = lastCode();
    const int combined = previous < 0 ? 0 : combinedCode(previous, markCode, row);
    if (combined != 0) {
      replaceLast(combined);
    } else {
      append(mark);
    }
  }

  SjisString take() { return std::move(text_); }

 private:
  SjisString text_;
  std::size_t lastAt_ = 0;
};

}  // namespace

SjisString toHalfKatakana(std::string_view text) {
  SjisString r;
  r.reserve(text.size() * 2);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t len = charLengthAt(text, at);
    const int code = charCodeAt(text, at);
    if (code >= kHiraganaRow && code <= kHiraganaRowEnd) {
      r += kanaOrderEntry(code - kHiraganaRow);
    } else if (code >= kKatakanaRow && code <= kKatakanaRowEnd) {
      r += kanaOrderEntry(code - kKatakanaRow);
    } else {
      r += toHalfWidth(text.substr(at, len));
    }
    at += len;
  }
  return r;
}

SjisString toFullHiragana(std::string_view text, HalfWidthMode halfWidthMode) {
  const SjisString t = toFullWidth(text);
  KanaBuilder r(t.size());
  for (std::size_t at = 0; at < t.size();) {
    const std::size_t len = charLengthAt(t, at);
    const std::string_view original = std::string_view(t).substr(at, len);
    at += len;

    SjisString c(original);
    if (halfWidthMode == HalfWidthMode::AlphanumericsAndSymbols) {
      // Every character whose half-width form is printable ASCII becomes it;
      // the full-width space (half-width " ") stays.
      SjisString h = toHalfWidth(c);
      if (h > " " && h <= "\x7F") c = std::move(h);
    }
    const int code = charCode(c);
    if (code >= kKatakanaRow && code <= kLastPlainKatakana) {
      r.append(charFromCode(code - kRowDistance));
    } else if (code >= kFullDigitFirst && code <= kFullDigitLast) {
      r.append(halfWidthMode == HalfWidthMode::None ? c : toHalfWidth(c));
    } else if (code == kAcuteAccent) {
      r.append(kRightQuote);
    } else if (code == kLeftAngle) {
      r.append(kFullLessThan);
    } else if (code == kRightAngle) {
      r.append(kFullGreater);
    } else if (code == kWaveDash) {
      r.append(kFullOverline);
    } else if (code == kVoicedMark || code == kSemiVoicedMark) {
      r.appendMark(c, code, Row::Hiragana);
    } else {
      // Includes ヴ, ヵ and ヶ, which have no hiragana and stay katakana.
      r.append(c);
    }
  }
  return r.take();
}

SjisString toFullKatakana(std::string_view text) {
  const SjisString t = toFullWidth(text);
  KanaBuilder r(t.size());
  for (std::size_t at = 0; at < t.size();) {
    const std::size_t len = charLengthAt(t, at);
    const std::string_view c = std::string_view(t).substr(at, len);
    const int code = charCodeAt(t, at);
    at += len;
    if (code >= kHiraganaRow && code <= kHiraganaRowEnd) {
      r.append(charFromCode(code + kRowDistance));
    } else if (code == kVoicedMark || code == kSemiVoicedMark) {
      r.appendMark(c, code, Row::Katakana);
    } else {
      r.append(c);
    }
  }
  return r.take();
}

}  // namespace kvt

// SPDX-License-Identifier: GPL-3.0-or-later
// Shift-JIS text and UTF-8 files (switch U): the program's text written as
// UTF-8 and UTF-8 kana read into Shift-JIS, by the CP932 table (～ is U+FF5E).
// Each character is looked up once through iconv and then kept in a table of
// the encoder or decoder, so long texts convert at the speed of a table.
#ifndef KVT_TEXT_UTF8_CODEC_H_
#define KVT_TEXT_UTF8_CODEC_H_

#include <iconv.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kvt {

// Shift-JIS to UTF-8. Every byte that cannot be decoded (the space marker
// 0xFC 0xFC, a lead byte without its trail) becomes one U+FFFD.
class Utf8Encoder {
 public:
  struct Form {
    // ヴ (0x8394) is written ゔ (U+3094): the hiragana of hiragana text.
    bool hiraganaVu = false;
    // CR bytes are left out, so that lines ended by CR LF end by LF.
    bool dropCarriageReturns = false;
  };
  explicit Utf8Encoder(Form form);
  Utf8Encoder() : Utf8Encoder(Form{}) {}
  ~Utf8Encoder();
  Utf8Encoder(const Utf8Encoder&) = delete;
  Utf8Encoder& operator=(const Utf8Encoder&) = delete;

  // Appends the UTF-8 of `sjis` to `utf8`.
  void append(std::string_view sjis, std::string& utf8) { appendSome(sjis, utf8, false); }
  // The same for a piece of a longer text, which `more` says goes on: a lead
  // byte at the piece's end is left for the next piece. Returns the bytes of
  // `sjis` that were taken.
  std::size_t appendSome(std::string_view sjis, std::string& utf8, bool more);

 private:
  // A table entry: up to 3 UTF-8 bytes in the low bytes, their count in the
  // top byte; 0 while not looked up, kUndecodable for no character. Sets
  // `entry` to that of `bytes`.
  void lookUp(std::uint32_t& entry, std::string_view bytes);
  // A lead byte's row of entries by trail byte, made when first needed.
  std::uint32_t* rowOf(unsigned char lead);
  // appendSome's way for what its table does not hold yet, for bytes that are
  // no character and for a lead byte at the end: puts the UTF-8 of what it
  // takes from `sjis` at `out`, sets `taken` to its bytes (0 to wait for the
  // next piece) and returns where the UTF-8 ends.
  char* appendRare(std::string_view sjis, bool more, char* out, std::size_t& taken);

  Form form_;
  // The entries of single bytes, then a row of nothing (all 0).
  std::unique_ptr<std::uint32_t[]> table_;
  std::array<std::uint32_t*, 256> rows_;  // each byte's row: its own, or that of nothing
  std::array<std::unique_ptr<std::uint32_t[]>, 256> leadRows_;  // the rows made
  iconv_t cd_;
};

// UTF-8 to Shift-JIS. U+301C 〜 becomes ～ (0x8160) as U+FF5E does, and
// ゔ (U+3094) becomes ヴ (0x8394).
class Utf8Decoder {
 public:
  enum class Problem {
    None,
    NotUtf8,        // a byte sequence that is no UTF-8
    NotInShiftJis,  // a character that Shift-JIS has not
  };
  Utf8Decoder();
  ~Utf8Decoder();
  Utf8Decoder(const Utf8Decoder&) = delete;
  Utf8Decoder& operator=(const Utf8Decoder&) = delete;

  // Puts the Shift-JIS of `utf8` in `sjis`. On a problem `sjis` holds what
  // came before it and `at` is the byte offset (from 0) where it begins.
  Problem decode(std::string_view utf8, std::string& sjis, std::size_t& at);
  // The same, never failing: each byte that is no UTF-8, and each character
  // that Shift-JIS has not, becomes ？ (for showing text on a console).
  std::string decodeShowing(std::string_view utf8);

 private:
  // The Shift-JIS of a code point below 0x10000: a byte, or lead << 8 | trail;
  // kNone when it has none.
  std::uint16_t lookUp(char32_t c);

  std::unique_ptr<std::uint16_t[]> table_;  // by code point; 0 while not looked up
  iconv_t cd_;
};

// The length of the UTF-8 sequence at `at` and its code point, or 0 when the
// bytes there are no UTF-8 (a stray or missing continuation byte, an overlong
// form, a surrogate, a code point past U+10FFFF).
std::size_t utf8SequenceAt(std::string_view s, std::size_t at, char32_t& c);

}  // namespace kvt

#endif  // KVT_TEXT_UTF8_CODEC_H_

// SPDX-License-Identifier: GPL-3.0-or-later
// Shift-JIS text shown or written where UTF-8 is expected: the console of a
// UTF-8 locale, and hlb's messages. The codeset tests tell which one a locale
// wants.
#ifndef KVT_TEXT_SJIS_TO_UTF8_H_
#define KVT_TEXT_SJIS_TO_UTF8_H_

#include <iconv.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kvt {

// Shift_JIS and its Windows forms, in any case.
bool codesetIsShiftJis(std::string_view codeset);
bool codesetIsUtf8(std::string_view codeset);
// The same for the current LC_CTYPE locale (setlocale must have run).
bool localeIsShiftJis();
// Whether the command line and the terminal hold UTF-8 text.
bool localeIsUtf8();

// Shift-JIS (code page 932) to UTF-8. Every byte that cannot be decoded,
// such as each byte of the space marker 0xFC 0xFC, becomes one U+FFFD, so no
// text is ever lost.
class SjisToUtf8 {
 public:
  SjisToUtf8();
  ~SjisToUtf8();
  SjisToUtf8(const SjisToUtf8&) = delete;
  SjisToUtf8& operator=(const SjisToUtf8&) = delete;

  std::string convert(std::string_view sjis);
  // The same, handed to `write` in pieces of at most a few times kPieceBytes,
  // so that a long line needs no buffer of its size. The pieces put together
  // are convert(sjis).
  void convert(std::string_view sjis, const std::function<void(std::string_view)>& write);

  static constexpr std::size_t kPieceBytes = 16 * 1024;

 private:
  iconv_t cd_;
};

}  // namespace kvt

#endif  // KVT_TEXT_SJIS_TO_UTF8_H_

// SPDX-License-Identifier: GPL-3.0-or-later
// The words that the spelling rules leave as the Braille spells them.
#ifndef KVT_TRANSLATE_WORD_LIST_H_
#define KVT_TRANSLATE_WORD_LIST_H_

#include <vector>

#include "text/sjis.h"

namespace kvt {

// Words kept in katakana, in half-width katakana: two built in, then up to 100
// from "KVT-M.TBL".
struct WordList {
  static constexpr int kMaxWords = 102;
  std::vector<SjisString> words = {"\xCB\xDF\xAD\xB0", "\xCB\xAD\xB0"};  // ﾋﾟｭｰ, ﾋｭｰ
};

}  // namespace kvt

#endif  // KVT_TRANSLATE_WORD_LIST_H_

// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/user_dictionary.h"

#include "translate/kana_convert.h"

namespace kvt {

namespace {

// Every form of kana comes to the same full-width hiragana.
SjisString keyOf(std::string_view reading) {
  return toFullHiragana(toHalfKatakana(reading), HalfWidthMode::None);
}

}  // namespace

void UserDictionary::add(std::string_view reading, std::string_view written) {
  SjisString key = keyOf(reading);
  if (key.empty() || written.empty()) return;
  pairs_.try_emplace(std::move(key), written);
}

bool UserDictionary::isKanaReading(std::string_view reading) {
  const SjisString key = keyOf(reading);
  if (key.empty()) return false;
  for (std::size_t at = 0; at < key.size(); at += 2) {
    if (charLengthAt(key, at) != 2) return false;
    const unsigned code =
        static_cast<unsigned char>(key[at]) << 8 | static_cast<unsigned char>(key[at + 1]);
    // ぁ to ん, ー, and ヴ ヵ ヶ, which have no hiragana.
    const bool kana =
        (code >= 0x829F && code <= 0x82F1) || code == 0x815B || (code >= 0x8394 && code <= 0x8396);
    if (!kana) return false;
  }
  return true;
}

const SjisString* UserDictionary::find(std::string_view hiragana) const {
  const auto found = pairs_.find(SjisString(hiragana));
  return found == pairs_.end() ? nullptr : &found->second;
}

}  // namespace kvt

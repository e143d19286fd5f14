// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/user_dictionary.h"

#include "translate/kana_convert.h"

namespace kvt {

void UserDictionary::add(std::string_view reading, std::string_view written) {
  // Every form of kana comes to the same full-width hiragana.
  SjisString key = toFullHiragana(toHalfKatakana(reading), HalfWidthMode::None);
  if (key.empty() || written.empty()) return;
  pairs_.try_emplace(std::move(key), written);
}

const SjisString* UserDictionary::find(std::string_view hiragana) const {
  const auto found = pairs_.find(SjisString(hiragana));
  return found == pairs_.end() ? nullptr : &found->second;
}

}  // namespace kvt

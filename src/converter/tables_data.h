// SPDX-License-Identifier: GPL-3.0-or-later
// What the public Tables hold.
#ifndef KVT_CONVERTER_TABLES_DATA_H_
#define KVT_CONVERTER_TABLES_DATA_H_

#include "converter/user_dictionary.h"
#include "input/symbol_substitution.h"
#include "kvt/kvt.h"
#include "translate/word_list.h"

namespace kvt {

struct Tables::Data {
  SymbolPairTable pairs;
  WordList words;
  UserDictionary dictionary;  // kanji-kana print's
};

}  // namespace kvt

#endif  // KVT_CONVERTER_TABLES_DATA_H_

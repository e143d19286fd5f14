// SPDX-License-Identifier: GPL-3.0-or-later
// The libkkc module (kkc_module_abi.h), loaded the first time it is needed and
// kept for the process's life.
#ifndef KVT_KANJI_KKC_MODULE_LOADER_H_
#define KVT_KANJI_KKC_MODULE_LOADER_H_

#include <string>
#include <string_view>

#include "kanji/kkc_module_abi.h"

namespace kvt {

// The module's functions; `open` is null when it could not be loaded, and
// `failure` then says why.
struct KkcModule {
  decltype(&kvt_kkc_open) open = nullptr;
  decltype(&kvt_kkc_convert) convert = nullptr;
  decltype(&kvt_kkc_close) close = nullptr;
  decltype(&kvt_kkc_free) free = nullptr;
  decltype(&kvt_kkc_lexicon_open) lexiconOpen = nullptr;
  decltype(&kvt_kkc_lexicon_likeliest) lexiconLikeliest = nullptr;
  decltype(&kvt_kkc_lexicon_close) lexiconClose = nullptr;
  std::string failure;

  // Takes a text that the module made (NULL: `fallback`).
  std::string take(char* text, std::string_view fallback) const;
};

const KkcModule& kkcModule();

}  // namespace kvt

#endif  // KVT_KANJI_KKC_MODULE_LOADER_H_

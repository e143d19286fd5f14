// SPDX-License-Identifier: GPL-3.0-or-later
// Which kana-kanji engine converts: the one asked for by name, or the best
// that can run here.
#ifndef KVT_KANJI_ENGINE_CHOICE_H_
#define KVT_KANJI_ENGINE_CHOICE_H_

#include <memory>
#include <string>
#include <string_view>

#include "kanji/kana_kanji_engine.h"
#include "kanji/mozc_engine.h"

namespace kvt {

struct EngineChoice {
  std::unique_ptr<KanaKanjiEngine> engine;
  // Why the engine is not the preferred one, in one line for the user
  // (UTF-8); empty when it is, or when it was asked for by name.
  std::string note;
};

// `name` is "mozc", "kkc" or empty. Empty chooses Mozc when it can run here,
// and otherwise libkkc, with a note that says why Mozc could not (running as
// root, the helper not installed, the server failing). A named engine that
// cannot start throws its KanaKanjiError; an unknown name throws one too.
// `privateDirectory` is where the Mozc engine makes its private home (see
// makeMozcEngine); `mozc` are its options.
EngineChoice chooseEngine(std::string_view name, const std::string& privateDirectory,
                          const MozcOptions& mozc = {});

}  // namespace kvt

#endif  // KVT_KANJI_ENGINE_CHOICE_H_

// SPDX-License-Identifier: GPL-3.0-or-later
#include "kanji/engine_choice.h"

#include <utility>

namespace kvt {

// Compares the name with each known engine and builds the match; only an empty name gets past the
// throw to the fallback.
EngineChoice chooseEngine(std::string_view name, const std::string& privateDirectory,
                          const MozcOptions& mozc) {
  if (name == "mozc") return {makeMozcEngine(privateDirectory, mozc), {}};
  if (name == "kkc") return {makeKkcEngine(), {}};
  if (!name.empty()) {
    throw KanaKanjiError(name, "no such kana-kanji engine (the engines are mozc and kkc)");
  }
  try {
    return {makeMozcEngine(privateDirectory, mozc), {}};
  } catch (const KanaKanjiError& e) {
    // Only a KanaKanjiError leads here; if libkkc cannot start either, its error reaches the
    // caller instead of Mozc's.
    EngineChoice choice{makeKkcEngine(), {}};
    choice.note = "Mozc cannot be used (" + e.reason() + "); converting with libkkc";
    return choice;
  }
}

}  // namespace kvt

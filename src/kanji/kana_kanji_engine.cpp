// SPDX-License-Identifier: GPL-3.0-or-later
#include "kanji/kana_kanji_engine.h"

namespace kvt {

// Gives the base "engine: reason" as its message and keeps the bare reason, which chooseEngine
// quotes in its note.
KanaKanjiError::KanaKanjiError(std::string_view engine, std::string_view reason)
    : KvtError(Fault::General, std::string(engine) + ": " + std::string(reason)), reason_(reason) {
  concerning(std::string(engine));
}

}  // namespace kvt

// SPDX-License-Identifier: GPL-3.0-or-later
// Kana-kanji conversion: turns a sentence written in hiragana into the mixed
// kanji and kana of ordinary print. The engines speak UTF-8, so this boundary
// is UTF-8 on both sides; the caller converts from and to Shift-JIS.
#ifndef KVT_KANJI_KANA_KANJI_ENGINE_H_
#define KVT_KANJI_KANA_KANJI_ENGINE_H_

#include <memory>
#include <string>
#include <string_view>

#include "text/kvt_error.h"

namespace kvt {

// A conversion engine that failed: it could not start (its data is missing or
// damaged) or could not convert a sentence. It is a general failure for the
// error trap, concerning the engine by name; reason() says why in the engine's
// words (UTF-8).
class KanaKanjiError : public KvtError {
 public:
  KanaKanjiError(std::string_view engine, std::string_view reason);
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

class KanaKanjiEngine {
 public:
  virtual ~KanaKanjiEngine() = default;

  // The engine's name, for messages ("libkkc").
  virtual std::string_view name() const = 0;

  // The print of one sentence: `hiragana` is UTF-8 hiragana, possibly with
  // the long-vowel mark, punctuation, digits or letters, which come out as
  // they are. No word spaces: a space is kept where it stands and the parts
  // on each side are converted apart. The same input gives the same output on
  // every call and every run: the engine learns nothing. Safe to call from
  // several threads. Throws KanaKanjiError when the input is not UTF-8 or
  // the engine fails.
  virtual std::string convert(std::string_view hiragana) = 0;

  KanaKanjiEngine() = default;
  KanaKanjiEngine(const KanaKanjiEngine&) = delete;
  KanaKanjiEngine& operator=(const KanaKanjiEngine&) = delete;
};

// The in-process libkkc engine with its language model `model` (the one that
// the libkkc-data package installs by default). Loading takes a moment; load
// once and keep the engine. Throws KanaKanjiError when the model cannot be
// found or read.
std::unique_ptr<KanaKanjiEngine> makeKkcEngine(std::string_view model = "sorted3");

}  // namespace kvt

#endif  // KVT_KANJI_KANA_KANJI_ENGINE_H_

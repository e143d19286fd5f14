// SPDX-License-Identifier: GPL-3.0-or-later
// The reading lexicon of libkkc's language model: its unigrams, looked up by
// reading, with their costs (log10 probabilities), through the libkkc module.
#include <memory>
#include <string>

#include "kanji/kana_kanji_engine.h"
#include "kanji/kkc_module_loader.h"
#include "kanji/reading_lexicon.h"

namespace kvt {

namespace {

constexpr std::string_view kEngineName = "libkkc";

class KkcLexicon final : public ReadingLexicon {
 public:
  explicit KkcLexicon(std::string_view model) : module_(kkcModule()) {
    if (module_.open == nullptr) throw KanaKanjiError(kEngineName, module_.failure);
    char* error = nullptr;
    lexicon_ = module_.lexiconOpen(std::string(model).c_str(), &error);
    if (lexicon_ == nullptr) {
      throw KanaKanjiError(kEngineName, module_.take(error, "no reason given"));
    }
  }
  ~KkcLexicon() override { module_.lexiconClose(lexicon_); }

  std::optional<double> likeliestWord(std::string_view hiragana) const override {
    double cost = 0;
    if (module_.lexiconLikeliest(lexicon_, hiragana.data(), hiragana.size(), &cost) == 0) return {};
    return cost;
  }

 private:
  const KkcModule& module_;
  kvt_kkc_lexicon* lexicon_ = nullptr;
};

}  // namespace

std::unique_ptr<ReadingLexicon> makeKkcLexicon(std::string_view model) {
  return std::make_unique<KkcLexicon>(model);
}

}  // namespace kvt

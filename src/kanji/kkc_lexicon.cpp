// SPDX-License-Identifier: GPL-3.0-or-later
// The reading lexicon of libkkc's language model: its unigrams, looked up by
// reading, with their costs (log10 probabilities).
#include <libkkc/libkkc.h>

#include <mutex>
#include <string>

#include "kanji/kana_kanji_engine.h"
#include "kanji/reading_lexicon.h"

namespace kvt {

namespace {

constexpr std::string_view kEngineName = "libkkc";

class KkcLexicon final : public ReadingLexicon {
 public:
  explicit KkcLexicon(std::string_view modelName) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { kkc_init(); });
    const std::string name(modelName);
    GError* error = nullptr;
    model_ = kkc_language_model_load(name.c_str(), &error);
    std::string reason = error != nullptr && error->message != nullptr ? error->message : "";
    if (error != nullptr) g_error_free(error);
    if (model_ == nullptr) {
      throw KanaKanjiError(kEngineName, "cannot load the language model " + name + ": " + reason);
    }
    if (!KKC_IS_UNIGRAM_LANGUAGE_MODEL(model_)) {
      g_object_unref(model_);
      throw KanaKanjiError(kEngineName, "the language model " + name + " has no unigrams");
    }
  }
  ~KkcLexicon() override { g_object_unref(model_); }

  std::optional<double> likeliestWord(std::string_view hiragana) const override {
    const std::string input(hiragana);
    if (!g_utf8_validate(input.data(), static_cast<gssize>(input.size()), nullptr)) return {};
    std::lock_guard lock(mutex_);
    GeeCollection* entries = kkc_language_model_unigram_entries(model_, input.c_str());
    if (entries == nullptr) return {};
    std::optional<double> best;
    GeeIterator* it = gee_iterable_iterator(GEE_ITERABLE(entries));
    while (gee_iterator_next(it)) {
      auto* entry = static_cast<KkcLanguageModelEntry*>(gee_iterator_get(it));
      const double cost =
          kkc_unigram_language_model_unigram_cost(KKC_UNIGRAM_LANGUAGE_MODEL(model_), entry);
      if (!best || cost > *best) best = cost;
      kkc_language_model_entry_free(entry);
    }
    g_object_unref(it);
    g_object_unref(entries);
    return best;
  }

 private:
  KkcLanguageModel* model_ = nullptr;
  mutable std::mutex mutex_;
};

}  // namespace

std::unique_ptr<ReadingLexicon> makeKkcLexicon(std::string_view model) {
  return std::make_unique<KkcLexicon>(model);
}

}  // namespace kvt

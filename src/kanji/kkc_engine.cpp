// SPDX-License-Identifier: GPL-3.0-or-later
// The libkkc engine, in process: its language model is loaded once, and each
// sentence is decoded on its own into the best path through the model, whose
// segments' outputs joined are the print. Only the model's decoder is used,
// no dictionaries and no learning, so a conversion depends on its input alone.
#include <libkkc/libkkc.h>

#include <mutex>
#include <utility>
#include <string>
#include <string_view>

#include "kanji/kana_kanji_engine.h"

namespace kvt {

namespace {

constexpr std::string_view kEngineName = "libkkc";

// Owns one reference to a GObject.
template <typename T>
class GRef {
 public:
  explicit GRef(T* object = nullptr) : object_(object) {}
  GRef(GRef&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  GRef& operator=(GRef&& other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GRef() {
    if (object_ != nullptr) g_object_unref(object_);
  }
  T* get() const { return object_; }

 private:
  T* object_;
};

// The message of a GError, which it frees.
std::string takeMessage(GError* error, std::string_view fallback) {
  if (error == nullptr) return std::string(fallback);
  std::string message = error->message != nullptr ? error->message : std::string(fallback);
  g_error_free(error);
  return message;
}

// Word spaces: an ASCII space or the full-width space U+3000.
std::size_t spaceLengthAt(std::string_view s, std::size_t at) {
  if (s[at] == ' ') return 1;
  if (s.substr(at, 3) == "\xE3\x80\x80") return 3;
  return 0;
}

class KkcEngine final : public KanaKanjiEngine {
 public:
  explicit KkcEngine(std::string_view modelName) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { kkc_init(); });
    const std::string name(modelName);
    GError* error = nullptr;
    KkcLanguageModel* model = kkc_language_model_load(name.c_str(), &error);
    if (model == nullptr) {
      throw KanaKanjiError(kEngineName, "cannot load the language model " + name + ": " +
                                            takeMessage(error, "no reason given") +
                                            " (is the libkkc-data package installed?)");
    }
    if (error != nullptr) g_error_free(error);
    model_ = GRef<KkcLanguageModel>(model);
    decoder_ = GRef<KkcDecoder>(kkc_decoder_create(model));
    if (decoder_.get() == nullptr) {
      throw KanaKanjiError(kEngineName, "the language model " + name + " has no decoder");
    }
  }

  std::string_view name() const override { return kEngineName; }

  std::string convert(std::string_view hiragana) override {
    if (!g_utf8_validate(hiragana.data(), static_cast<gssize>(hiragana.size()), nullptr)) {
      throw KanaKanjiError(kEngineName, "the sentence is not UTF-8 text");
    }
    std::string print;
    print.reserve(hiragana.size());
    std::size_t at = 0;
    while (at < hiragana.size()) {
      if (const std::size_t space = spaceLengthAt(hiragana, at); space > 0) {
        print.append(hiragana.substr(at, space));
        at += space;
        continue;
      }
      std::size_t end = at;
      while (end < hiragana.size() && spaceLengthAt(hiragana, end) == 0) ++end;
      print += decode(hiragana.substr(at, end - at));
      at = end;
    }
    return print;
  }

 private:
  // The best path's outputs for a run without spaces.
  std::string decode(std::string_view run) {
    const std::string input(run);
    std::lock_guard lock(mutex_);
    gint count = 0;
    KkcSegment** paths = kkc_decoder_decode(decoder_.get(), input.c_str(), 1, nullptr, 0, &count);
    std::string print;
    bool found = false;
    for (gint i = 0; i < count; ++i) {
      if (paths[i] == nullptr) continue;
      if (!found) {
        for (KkcSegment* segment = paths[i]; segment != nullptr; segment = segment->next) {
          const gchar* output = kkc_segment_get_output(segment);
          if (output != nullptr) print += output;
        }
        found = true;
      }
      g_object_unref(paths[i]);  // the head holds the rest of its path
    }
    g_free(paths);
    if (!found) throw KanaKanjiError(kEngineName, "no conversion of \"" + input + "\"");
    return print;
  }

  GRef<KkcLanguageModel> model_;
  GRef<KkcDecoder> decoder_;
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<KanaKanjiEngine> makeKkcEngine(std::string_view model) {
  return std::make_unique<KkcEngine>(model);
}

}  // namespace kvt

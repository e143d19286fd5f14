// SPDX-License-Identifier: GPL-3.0-or-later
// The libkkc engine, in process: its language model is loaded once, and each
// sentence is decoded on its own into the best path through the model, whose
// segments' outputs joined are the print. Only the model's decoder is used,
// no dictionaries and no learning, so a conversion depends on its input alone.
// Built as a module of its own (kkc_module_abi.h); the engine's failures are
// exceptions inside it and error texts across its interface.
#include <libkkc/libkkc.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "kanji/kkc_module_abi.h"

namespace {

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

// The language model `name`, libkkc initialised first (once for the process).
GRef<KkcLanguageModel> loadModel(std::string_view modelName) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { kkc_init(); });
  const std::string name(modelName);
  GError* error = nullptr;
  KkcLanguageModel* model = kkc_language_model_load(name.c_str(), &error);
  if (model == nullptr) {
    throw std::runtime_error("cannot load the language model " + name + ": " +
                             takeMessage(error, "no reason given") +
                             " (is the libkkc-data package installed?)");
  }
  if (error != nullptr) g_error_free(error);
  return GRef<KkcLanguageModel>(model);
}

class KkcEngine {
 public:
  explicit KkcEngine(std::string_view modelName) : model_(loadModel(modelName)) {
    decoder_ = GRef<KkcDecoder>(kkc_decoder_create(model_.get()));
    if (decoder_.get() == nullptr) {
      throw std::runtime_error("the language model " + std::string(modelName) + " has no decoder");
    }
  }

  std::string convert(std::string_view hiragana) {
    if (!g_utf8_validate(hiragana.data(), static_cast<gssize>(hiragana.size()), nullptr)) {
      throw std::runtime_error("the sentence is not UTF-8 text");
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
    if (!found) throw std::runtime_error("no conversion of \"" + input + "\"");
    return print;
  }

  GRef<KkcLanguageModel> model_;
  GRef<KkcDecoder> decoder_;
  std::mutex mutex_;
};

// A copy of `text` for the other side of the interface (malloc, since it is
// freed by kvt_kkc_free); NULL when memory is short.
char* copyOut(std::string_view text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

void setError(char** error, std::string_view reason) {
  if (error != nullptr) *error = copyOut(reason);
}

// An entry point's work: a failure is told through `error`, and the entry
// point returns null.
template <typename Action>
auto orNull(char** error, Action&& action) -> decltype(action()) {
  try {
    return action();
  } catch (const std::bad_alloc&) {
    setError(error, "out of memory");
  } catch (const std::exception& e) {
    setError(error, e.what());
  } catch (...) {
    setError(error, "unknown failure");
  }
  return nullptr;
}

// The unigrams of a language model, by reading, with their costs.
class KkcLexicon {
 public:
  explicit KkcLexicon(std::string_view modelName) : model_(loadModel(modelName)) {
    if (!KKC_IS_UNIGRAM_LANGUAGE_MODEL(model_.get())) {
      throw std::runtime_error("the language model " + std::string(modelName) +
                               " has no unigrams");
    }
  }

  std::optional<double> likeliestWord(std::string_view hiragana) {
    const std::string input(hiragana);
    if (!g_utf8_validate(input.data(), static_cast<gssize>(input.size()), nullptr)) return {};
    std::lock_guard lock(mutex_);
    GeeCollection* entries = kkc_language_model_unigram_entries(model_.get(), input.c_str());
    if (entries == nullptr) return {};
    std::optional<double> best;
    GeeIterator* it = gee_iterable_iterator(GEE_ITERABLE(entries));
    while (gee_iterator_next(it)) {
      auto* entry = static_cast<KkcLanguageModelEntry*>(gee_iterator_get(it));
      const double cost =
          kkc_unigram_language_model_unigram_cost(KKC_UNIGRAM_LANGUAGE_MODEL(model_.get()), entry);
      if (!best || cost > *best) best = cost;
      kkc_language_model_entry_free(entry);
    }
    g_object_unref(it);
    g_object_unref(entries);
    return best;
  }

 private:
  GRef<KkcLanguageModel> model_;
  std::mutex mutex_;
};

}  // namespace

struct kvt_kkc_lexicon {
  explicit kvt_kkc_lexicon(const char* model) : lexicon(model) {}
  KkcLexicon lexicon;
};

struct kvt_kkc_engine {
  explicit kvt_kkc_engine(const char* model) : engine(model) {}
  KkcEngine engine;
};

#define KVT_EXPORT __attribute__((visibility("default")))

extern "C" {

KVT_EXPORT int kvt_kkc_module_version(void) { return KVT_KKC_MODULE_VERSION; }

KVT_EXPORT kvt_kkc_engine* kvt_kkc_open(const char* model, char** error) {
  return orNull(error, [&] { return new kvt_kkc_engine(model); });
}

KVT_EXPORT char* kvt_kkc_convert(kvt_kkc_engine* engine, const char* hiragana,
                                 unsigned long size, unsigned long* printSize, char** error) {
  return orNull(error, [&] {
    const std::string print = engine->engine.convert(std::string_view(hiragana, size));
    char* out = copyOut(print);
    if (out == nullptr) throw std::bad_alloc();
    *printSize = print.size();
    return out;
  });
}

KVT_EXPORT void kvt_kkc_close(kvt_kkc_engine* engine) { delete engine; }

KVT_EXPORT void kvt_kkc_free(void* text) { std::free(text); }

KVT_EXPORT kvt_kkc_lexicon* kvt_kkc_lexicon_open(const char* model, char** error) {
  return orNull(error, [&] { return new kvt_kkc_lexicon(model); });
}

KVT_EXPORT int kvt_kkc_lexicon_likeliest(kvt_kkc_lexicon* lexicon, const char* hiragana,
                                         unsigned long size, double* cost) {
  try {
    const std::optional<double> best =
        lexicon->lexicon.likeliestWord(std::string_view(hiragana, size));
    if (!best) return 0;
    *cost = *best;
    return 1;
  } catch (...) {
    return 0;
  }
}

KVT_EXPORT void kvt_kkc_lexicon_close(kvt_kkc_lexicon* lexicon) { delete lexicon; }

}  // extern "C"

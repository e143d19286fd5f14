// SPDX-License-Identifier: GPL-3.0-or-later
// The libkkc engine, through its module (kkc_module_abi.h), which is loaded
// the first time an engine is made and stays loaded for the process's life.
#include <memory>
#include <string>
#include <string_view>

#include "kanji/kana_kanji_engine.h"
#include "kanji/kkc_module_loader.h"

namespace kvt {

namespace {

constexpr std::string_view kEngineName = "libkkc";

class KkcEngine final : public KanaKanjiEngine {
 public:
  explicit KkcEngine(std::string_view model) : module_(kkcModule()) {
    if (module_.open == nullptr) throw KanaKanjiError(kEngineName, module_.failure);
    char* error = nullptr;
    engine_ = module_.open(std::string(model).c_str(), &error);
    if (engine_ == nullptr) throw KanaKanjiError(kEngineName, module_.take(error, "no reason given"));
  }
  ~KkcEngine() override { module_.close(engine_); }

  std::string_view name() const override { return kEngineName; }

  std::string convert(std::string_view hiragana) override {
    char* error = nullptr;
    unsigned long size = 0;
    char* print = module_.convert(engine_, hiragana.data(), hiragana.size(), &size, &error);
    if (print == nullptr) throw KanaKanjiError(kEngineName, module_.take(error, "no reason given"));
    std::string result(print, size);
    module_.free(print);
    return result;
  }

 private:
  const KkcModule& module_;
  kvt_kkc_engine* engine_ = nullptr;
};

}  // namespace

std::unique_ptr<KanaKanjiEngine> makeKkcEngine(std::string_view model) {
  return std::make_unique<KkcEngine>(model);
}

}  // namespace kvt

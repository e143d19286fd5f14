// SPDX-License-Identifier: GPL-3.0-or-later
#include "kanji/kkc_module_loader.h"

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <unistd.h>

#include <string>

namespace kvt {

namespace {

// Where the module is installed, from the installation's prefix; its last
// folder, "kvt", lies beside the library.
#ifndef KVT_MODULE_DIR
#define KVT_MODULE_DIR "lib/kvt"
#endif

// The folder of the program or library that holds this code, with its slash.
// For the program itself the loader knows only the name it was run by, so
// its file is taken from the kernel.
std::string ownFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ownFolder), &info) == 0 || info.dli_fname == nullptr) {
    return {};
  }
  std::string file = info.dli_fname;
  if (file.empty() || file == program_invocation_name) {
    char path[PATH_MAX];
    const ssize_t size = readlink("/proc/self/exe", path, sizeof path);
    if (size <= 0 || static_cast<std::size_t>(size) >= sizeof path) return {};
    file.assign(path, static_cast<std::size_t>(size));
  }
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

template <typename F>
bool bind(void* handle, const char* symbol, F& function) {
  function = reinterpret_cast<F>(dlsym(handle, symbol));
  return function != nullptr;
}

KkcModule loadModule() {
  KkcModule module;
  void* handle = nullptr;
  std::string reasons;
  // A build tree holds it beside the programs and the library; an
  // installation in its module folder, seen from the library's folder or from
  // the programs' (PREFIX/bin).
  const std::string own = ownFolder();
  if (own.empty()) reasons = "cannot tell where kvt is installed";
  for (const std::string& folder : {own, own + "kvt/", own + "../" KVT_MODULE_DIR "/"}) {
    if (own.empty()) break;
    const std::string path = folder + KVT_KKC_MODULE_FILE;
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) break;
    const char* reason = dlerror();
    if (!reasons.empty()) reasons += "; ";
    reasons += reason != nullptr ? reason : path;
  }
  if (handle == nullptr) {
    module.failure = "cannot load the engine's module (" + reasons + ")";
    return module;
  }
  decltype(&kvt_kkc_module_version) version = nullptr;
  if (!bind(handle, "kvt_kkc_module_version", version) ||
      version() != KVT_KKC_MODULE_VERSION || !bind(handle, "kvt_kkc_open", module.open) ||
      !bind(handle, "kvt_kkc_convert", module.convert) ||
      !bind(handle, "kvt_kkc_close", module.close) || !bind(handle, "kvt_kkc_free", module.free) ||
      !bind(handle, "kvt_kkc_lexicon_open", module.lexiconOpen) ||
      !bind(handle, "kvt_kkc_lexicon_likeliest", module.lexiconLikeliest) ||
      !bind(handle, "kvt_kkc_lexicon_close", module.lexiconClose)) {
    module.open = nullptr;
    module.failure = "the engine's module " KVT_KKC_MODULE_FILE " is of another version";
  }
  return module;
}

}  // namespace

std::string KkcModule::take(char* text, std::string_view fallback) const {
  if (text == nullptr) return std::string(fallback);
  std::string copy = text;
  free(text);
  return copy;
}

const KkcModule& kkcModule() {
  static const KkcModule module = loadModule();
  return module;
}

}  // namespace kvt

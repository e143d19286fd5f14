// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers shared by the unit tests.
#ifndef KVT_TESTS_UNIT_SUPPORT_H_
#define KVT_TESTS_UNIT_SUPPORT_H_

#include <iconv.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "text/kvt_error.h"

namespace kvt::test {

// Shift-JIS bytes of a UTF-8 literal, so that expectations read as kana.
inline std::string sjis(std::string_view utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP932 converter");
  std::string from(utf8);
  std::string out(from.size() * 2 + 1, '\0');
  char* in = from.data();
  char* to = out.data();
  std::size_t inLeft = from.size(), outLeft = out.size();
  const std::size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) throw std::runtime_error("not CP932: " + from);
  out.resize(out.size() - outLeft);
  return out;
}

// The fault that `action` throws, none when it throws nothing.
inline std::optional<Fault> errorCodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const KvtError& e) {
    return e.fault();
  }
  return std::nullopt;
}

}  // namespace kvt::test

#endif  // KVT_TESTS_UNIT_SUPPORT_H_

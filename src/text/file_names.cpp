// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/file_names.h"

#include "text/sjis.h"

namespace kvt {

// Searches from the name's second byte, so that a leading dot does not count: "dir/.bet" gives
// nothing, "dir/a.bet" gives ".BET".
std::string upperExtension(std::string_view name) {
  const std::size_t dirEnd = name.find_last_of("/\\:");
  const std::size_t nameStart = dirEnd == std::string_view::npos ? 0 : dirEnd + 1;
  const std::size_t dot = name.find('.', nameStart + 1);
  if (dot == std::string_view::npos) return {};
  return upperCase(name.substr(dot));
}

}  // namespace kvt

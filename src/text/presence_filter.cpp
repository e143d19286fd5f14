// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/presence_filter.h"

#include <cstring>

namespace kvt {

void PresenceFilter::reset(std::string_view s) {
  text_ = s;
  std::memset(pairs_.data(), 0, sizeof pairs_);  // fill() becomes a loop of single stores
  for (std::size_t at = 1; at < s.size(); ++at) {
    pairs_[static_cast<unsigned char>(s[at - 1]) & 63] |= bit(static_cast<unsigned char>(s[at]));
  }
}

}  // namespace kvt

#include "text/presence_filter.h"

namespace kvt {

void PresenceFilter::reset(std::string_view s) {
  bytes_.fill(0);
  pairs_.fill(0);
  unsigned char previous = 0;
  for (std::size_t at = 0; at < s.size(); ++at) {
    const auto b = static_cast<unsigned char>(s[at]);
    bytes_[b >> 6] |= bit(b);
    if (at > 0) pairs_[previous & 63] |= bit(b);
    previous = b;
  }
}

}  // namespace kvt

// A quick test of whether a pattern can occur in a string, so that a search
// that cannot succeed is skipped: the bytes of the string and the pairs of
// adjacent bytes in it are noted once, and a pattern one of whose bytes, or
// one of whose adjacent byte pairs, is missing cannot occur.
#ifndef KVT_TEXT_PRESENCE_FILTER_H_
#define KVT_TEXT_PRESENCE_FILTER_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace kvt {

class PresenceFilter {
 public:
  PresenceFilter() = default;
  explicit PresenceFilter(std::string_view s) { reset(s); }

  // Forgets the string noted before and notes s. Call it again whenever the
  // string changes: the filter knows nothing of changes made after it.
  void reset(std::string_view s);

  // False only when `pattern` does not occur in the string last noted; true for
  // every pattern that occurs there, and possibly for some that do not.
  bool mayContain(std::string_view pattern) const {
    // Inline: it is asked for every symbol pair and rule on every line.
    for (std::size_t at = 0; at < pattern.size(); ++at) {
      const auto b = static_cast<unsigned char>(pattern[at]);
      if (!hasByte(b)) return false;
      if (at > 0 && !hasPair(static_cast<unsigned char>(pattern[at - 1]), b)) return false;
    }
    return true;
  }

 private:
  static std::uint64_t bit(unsigned n) { return std::uint64_t{1} << (n & 63); }

  bool hasByte(unsigned char b) const { return (bytes_[b >> 6] & bit(b)) != 0; }
  bool hasPair(unsigned char first, unsigned char second) const {
    return (pairs_[first & 63] & bit(second)) != 0;
  }

  // bytes_ has one bit per byte value. A byte pair is noted by the low six bits of
  // each byte, the first choosing the word of pairs_ and the second the bit: exact
  // among the 64 Braille cells (0x20-0x5F) and among the 64 half-width kana
  // (0xA0-0xDF), elsewhere shared by several pairs, which only lets more patterns
  // through.
  std::array<std::uint64_t, 4> bytes_{};
  std::array<std::uint64_t, 64> pairs_{};
};

}  // namespace kvt

#endif  // KVT_TEXT_PRESENCE_FILTER_H_

// SPDX-License-Identifier: GPL-3.0-or-later
// A quick test of whether a pattern can occur in a string, so that a search
// that cannot succeed is skipped: the pairs of adjacent bytes in the string are
// noted once, and a pattern one of whose adjacent byte pairs is missing cannot
// occur.
#ifndef KVT_TEXT_PRESENCE_FILTER_H_
#define KVT_TEXT_PRESENCE_FILTER_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace kvt {

class PresenceFilter {
 public:
  explicit PresenceFilter(std::string_view s) { reset(s); }

  // Forgets the string noted before and notes s, which must then stay as it
  // is until the next reset: call it again whenever the string changes.
  void reset(std::string_view s);

  // False only when `pattern` does not occur in the string last noted; true for
  // every pattern that occurs there, and possibly for some that do not. A
  // pattern of one byte is searched for; a longer one is looked for among the
  // pairs. Inline: it is asked for every symbol pair on every line.
  bool mayContain(std::string_view pattern) const {
    if (pattern.size() == 1) return text_.find(pattern[0]) != std::string_view::npos;
    for (std::size_t at = 1; at < pattern.size(); ++at) {
      if (!hasPair(static_cast<unsigned char>(pattern[at - 1]),
                   static_cast<unsigned char>(pattern[at]))) {
        return false;
      }
    }
    return true;
  }

  // One byte pair's test in the form the filter makes it, worked out once for a
  // pattern that is asked for on many strings.
  struct PairKey {
    unsigned char word;
    std::uint64_t bit;
  };
  static PairKey pairKey(unsigned char first, unsigned char second) {
    return {static_cast<unsigned char>(first & 63), bit(second)};
  }
  // False only when the pair of `key` does not occur in the string last noted.
  bool mayContainPair(PairKey key) const { return (pairs_[key.word] & key.bit) != 0; }

 private:
  // A byte pair is noted by the low six bits of each byte, the first choosing the
  // word of pairs_ and the second the bit: exact among the 64 Braille cells
  // (0x20-0x5F) and among the 64 half-width kana (0xA0-0xDF), elsewhere shared by
  // several pairs, which only lets more patterns through.
  static std::uint64_t bit(unsigned char b) { return std::uint64_t{1} << (b & 63); }
  bool hasPair(unsigned char first, unsigned char second) const {
    return (pairs_[first & 63] & bit(second)) != 0;
  }

  std::string_view text_;
  std::array<std::uint64_t, 64> pairs_;  // set by reset
};

}  // namespace kvt

#endif  // KVT_TEXT_PRESENCE_FILTER_H_

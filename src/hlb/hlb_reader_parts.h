// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of hlb's input layouts; each appends to a Conversion.
#ifndef KVT_HLB_HLB_READER_PARTS_H_
#define KVT_HLB_HLB_READER_PARTS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hlb/hlb_readers.h"

namespace kvt::hlb {

// Bytes that a layout does not explain: skipped, counted, and reported with
// their offsets in one warning.
class SkippedBytes {
 public:
  void add(std::size_t offset, std::size_t count);
  std::size_t total() const { return total_; }
  // The warning: how many bytes the layout `layoutName` did not explain, and
  // at which offsets (the first few runs of them).
  std::string describe(std::string_view layoutName) const;

 private:
  std::vector<std::pair<std::size_t, std::size_t>> runs_;  // (offset, length), merged
  std::size_t total_ = 0;
};

// NABCC text (either case) and Unicode Braille (UTF-8). `baseOffset` is added to
// every reported offset. With `lenient` null the first character that is no cell
// is an error; otherwise such characters are skipped and recorded there.
void readBrailleText(std::string_view data, std::size_t baseOffset, SkippedBytes* lenient,
                     Conversion& conversion);

void readBetFile(std::string_view data, const Options& options, Conversion& conversion);

void readBseFile(std::string_view data, Conversion& conversion);

}  // namespace kvt::hlb

#endif  // KVT_HLB_HLB_READER_PARTS_H_

// SPDX-License-Identifier: GPL-3.0-or-later
// The batch-input document's character-class runs, kept as the attribute
// records that the side file holds.
#ifndef KVT_OUTPUT_ATTRIBUTE_RUN_LIST_H_
#define KVT_OUTPUT_ATTRIBUTE_RUN_LIST_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "output/character_class.h"

namespace kvt {

// The character-class runs of the text, in document order, kept as the
// attribute records that they give (side_file_format.h): a run of L bytes is
// L / 255 records of count 255, then one of L % 255 if that is not 0. Only the
// open run is held in memory; finished records go through a small buffer to an
// anonymous temporary file in $TMPDIR (else /tmp), created when the buffer first
// fills, so memory stays constant however many runs a document has. A record
// of 255 bytes is final as soon as the open run reaches 255.
// Invariants: neighbouring runs have opposite classes; textLength() is the sum
// of their lengths, the number of text bytes shaped so far, line ends included.
class AttributeRunList {
 public:
  AttributeRunList() = default;
  ~AttributeRunList();
  AttributeRunList(AttributeRunList&& other) noexcept;
  AttributeRunList& operator=(AttributeRunList&& other) noexcept;
  AttributeRunList(const AttributeRunList&) = delete;
  AttributeRunList& operator=(const AttributeRunList&) = delete;

  // Appends `count` bytes of class `byteClass` (kMarkedClass or kUnmarkedClass):
  // they extend the open run when it has that class, else they close it and
  // open a new one. A count of 0 adds nothing. A failure to create or write the
  // temporary file throws KvtError with the code of its errno.
  void append(int byteClass, std::int64_t count);

  // Class of the open run: kNoClass before the first byte.
  int lastClass() const { return lastClass_; }
  // Bytes appended so far.
  std::int64_t textLength() const { return textLength_; }

  // Calls `write` with the bytes of the records of every run, the open one
  // included, in order and in pieces. Nothing changes, so it may be called
  // again. A failure to read the temporary file throws KvtError.
  void readRecords(const std::function<void(std::string_view)>& write) const;

  // The runs so far, read back from the records: a positive entry is a marked
  // run of that many bytes, a negative one an unmarked run. For tests and checks.
  std::vector<std::int64_t> runs() const;

 private:
  void addRecord(int byteClass, std::int64_t count);
  void spoolBuffer();

  int lastClass_ = kNoClass;
  std::int64_t openBytes_ = 0;  // bytes of the open run not yet in a record, < 255
  std::int64_t textLength_ = 0;
  std::string buffer_;  // finished records not yet in the temporary file
  int spoolFd_ = -1;
  std::int64_t spooledBytes_ = 0;
};

}  // namespace kvt

#endif  // KVT_OUTPUT_ATTRIBUTE_RUN_LIST_H_

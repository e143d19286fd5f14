// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/attribute_run_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <utility>

#include "output/side_file_format.h"
#include "text/fd_io.h"
#include "text/kvt_error.h"

namespace kvt {
namespace {

// Finished records are written to the temporary file in pieces of this size.
constexpr std::size_t kSpoolBufferBytes = 13107 * kAttributeRecordSize;  // about 64 KB

// Every class other than kMarkedClass gets the unmarked attribute, so there is no error path for
// an unexpected class.
unsigned char attributeOf(int byteClass) {
  return byteClass == kMarkedClass ? kAttributeMarked : kAttributeUnmarked;
}

// An anonymous file for the records: created in $TMPDIR (else /tmp) and unlinked
// at once, so it goes away with its descriptor however the run ends.
int createSpoolFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = dir != nullptr && *dir != '\0' ? dir : "/tmp";
  path += "/kvt-attributes-XXXXXX";
  // mkostemp replaces the XXXXXX in place, so afterwards `path` holds the name that unlink needs.
  // O_CLOEXEC keeps the descriptor out of programs this process executes.
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) raiseErrno(errno, "create a temporary file " + path);
  if (::unlink(path.c_str()) != 0) {
    // close may change errno, so the reason unlink failed is kept first.
    const int err = errno;
    ::close(fd);
    raiseErrno(err, "unlink " + path);
  }
  return fd;
}

}  // namespace

AttributeRunList::~AttributeRunList() {
  if (spoolFd_ >= 0) ::close(spoolFd_);
}

// The source is left as an empty list that can be used again. Its descriptor becomes -1, so only
// the new owner closes the spool file.
AttributeRunList::AttributeRunList(AttributeRunList&& other) noexcept
    : lastClass_(std::exchange(other.lastClass_, kNoClass)),
      openBytes_(std::exchange(other.openBytes_, 0)),
      textLength_(std::exchange(other.textLength_, 0)),
      buffer_(std::move(other.buffer_)),
      spoolFd_(std::exchange(other.spoolFd_, -1)),
      spooledBytes_(std::exchange(other.spooledBytes_, 0)) {
  // A moved-from string is valid but its contents are unspecified, so it is emptied explicitly.
  other.buffer_.clear();
}

AttributeRunList& AttributeRunList::operator=(AttributeRunList&& other) noexcept {
  // Without this check, self-assignment would close the list's own spool file and lose its
  // records.
  if (this != &other) {
    if (spoolFd_ >= 0) ::close(spoolFd_);
    lastClass_ = std::exchange(other.lastClass_, kNoClass);
    openBytes_ = std::exchange(other.openBytes_, 0);
    textLength_ = std::exchange(other.textLength_, 0);
    buffer_ = std::move(other.buffer_);
    other.buffer_.clear();
    spoolFd_ = std::exchange(other.spoolFd_, -1);
    spooledBytes_ = std::exchange(other.spooledBytes_, 0);
  }
  return *this;
}

// Extends the open run, or closes it and starts another when the class changes. Full records are
// written out at once, so on return openBytes_ is below kMaxRecordCount and the rest fits one
// record. Counts of zero or less change nothing.
void AttributeRunList::append(int byteClass, std::int64_t count) {
  if (count <= 0) return;
  textLength_ += count;
  if (byteClass != lastClass_) {
    // openBytes_ is 0 before the first run and after a run that filled its records exactly;
    // neither needs a closing record.
    if (openBytes_ > 0) addRecord(lastClass_, openBytes_);
    lastClass_ = byteClass;
    openBytes_ = 0;
  }
  openBytes_ += count;
  if (openBytes_ < kMaxRecordCount) return;
  // An open run of 2 * kMaxRecordCount + 3 bytes gives two full records here and leaves 3 bytes
  // open.
  for (std::int64_t full = openBytes_ / kMaxRecordCount; full > 0; --full) {
    addRecord(byteClass, kMaxRecordCount);
  }
  openBytes_ %= kMaxRecordCount;
}

void AttributeRunList::addRecord(int byteClass, std::int64_t count) {
  if (buffer_.capacity() < kSpoolBufferBytes) buffer_.reserve(kSpoolBufferBytes);
  const char record[kAttributeRecordSize] = {0, 0, 0, static_cast<char>(attributeOf(byteClass)),
                                             static_cast<char>(count)};
  buffer_.append(record, kAttributeRecordSize);
  // The limit is a whole number of records, so the buffer reaches it exactly and each spooled
  // piece ends on a record boundary.
  if (buffer_.size() >= kSpoolBufferBytes) spoolBuffer();
}

void AttributeRunList::spoolBuffer() {
  // The file is made only when a buffer first fills, so a short list stays in memory.
  if (spoolFd_ < 0) spoolFd_ = createSpoolFile();
  if (!writeAll(spoolFd_, buffer_)) raiseErrno(errno, "write the temporary attribute file");
  spooledBytes_ += static_cast<std::int64_t>(buffer_.size());
  buffer_.clear();
}

// Passes the records on in the order they were added: spooled, buffered, then the open run. The
// open run's record is built on the side and the run stays open, so a later append can still
// extend it. Each view lasts only for its call, since `chunk` is reused.
void AttributeRunList::readRecords(const std::function<void(std::string_view)>& write) const {
  if (spooledBytes_ > 0) {
    std::string chunk(kSpoolBufferBytes, '\0');
    for (std::int64_t offset = 0; offset < spooledBytes_;) {
      const auto want = static_cast<std::size_t>(
          std::min<std::int64_t>(static_cast<std::int64_t>(chunk.size()), spooledBytes_ - offset));
      // pread leaves the file position alone, so later spooling still writes at the end of the
      // file.
      const ssize_t n = ::pread(spoolFd_, chunk.data(), want, offset);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) raiseErrno(errno, "read the temporary attribute file");
      if (n == 0) throw KvtError(Fault::DeviceIo, "the temporary attribute file is short");
      write(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
      offset += n;
    }
  }
  if (!buffer_.empty()) write(buffer_);
  if (openBytes_ > 0) {
    const char record[kAttributeRecordSize] = {0, 0, 0, static_cast<char>(attributeOf(lastClass_)),
                                               static_cast<char>(openBytes_)};
    write(std::string_view(record, kAttributeRecordSize));
  }
}

std::vector<std::int64_t> AttributeRunList::runs() const {
  // Neighbouring runs differ in class, so records of one class in a row are one run.
  std::vector<std::int64_t> runs;
  int runClass = kNoClass;
  std::string pending;  // a record cut between two pieces
  readRecords([&](std::string_view bytes) {
    pending.append(bytes);
    std::size_t at = 0;
    // Only whole records are decoded. With 5-byte records, a 12-byte piece yields two, and its
    // last 2 bytes wait in `pending` for the next piece.
    for (; at + kAttributeRecordSize <= pending.size(); at += kAttributeRecordSize) {
      const auto attribute = static_cast<unsigned char>(pending[at + kAttributeByteOffset]);
      const auto count = static_cast<unsigned char>(pending[at + kAttributeCountOffset]);
      const int byteClass = attribute == kAttributeMarked ? kMarkedClass : kUnmarkedClass;
      if (byteClass != runClass) {
        runs.push_back(0);
        runClass = byteClass;
      }
      runs.back() += byteClass * count;
    }
    pending.erase(0, at);
  });
  return runs;
}

}  // namespace kvt

#include "output/line_shaping.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <utility>

#include "output/side_file_format.h"
#include "text/kvt_error.h"

namespace kvt {
namespace {

// The full-width symbols of the marked class, as Shift-JIS codes: the
// full-width forms of ASCII "!" to "~" in ASCII order, then those of
// the half-width punctuation 0xA1-0xA5, 0xB0, 0xDE and 0xDF. This is not the
// width table of the text operations: 0x27, 0x3C, 0x3E and 0x7E appear here as
// ’ ＜ ＞ ￣ (the forms the hiragana conversion writes), and there is no
// full-width space.
constexpr std::uint16_t kFullWidthSymbolTable[] = {
    0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169,  // ！”＃＄％＆’（
    0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E,          // ）＊＋，－．／
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,  // ０-７
    0x8257, 0x8258,                                                  // ８９
    0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197,          // ：；＜＝＞？＠
    0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266, 0x8267,  // Ａ-Ｈ
    0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, 0x826F,  // Ｉ-Ｐ
    0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277,  // Ｑ-Ｘ
    0x8278, 0x8279,                                                  // ＹＺ
    0x816D, 0x818F, 0x816E, 0x814F, 0x8151, 0x814D,                  // ［￥］＾＿｀
    0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, 0x8288,  // ａ-ｈ
    0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290,  // ｉ-ｐ
    0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297, 0x8298,  // ｑ-ｘ
    0x8299, 0x829A,                                                  // ｙｚ
    0x816F, 0x8162, 0x8170, 0x8150,                                  // ｛｜｝￣
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x815B, 0x814A, 0x814B,  // 。「」、・ー゛゜
};
static_assert(std::size(kFullWidthSymbolTable) == 102);


// All symbols of the table lie in 0x8140-0x829E, serial codes 256-537.
constexpr int kSymbolFirstCode = 256;
constexpr int kSymbolLastCode = 537;
constexpr int kHiraganaSmallA = 538;     // ぁ
constexpr int kHiraganaRo = 614;         // ろ
constexpr int kHiraganaWa = 616;         // わ
constexpr int kHiraganaWo = 619;         // を
constexpr int kHiraganaN = 620;          // ん
constexpr int kSpaceMarkerCode = 11535;  // 0xFC 0xFC
static_assert(serialCodeOf(0x8140) == kSymbolFirstCode && serialCodeOf(0x829E) == kSymbolLastCode);
static_assert(serialCodeOf(0x829F) == kHiraganaSmallA && serialCodeOf(0x82EB) == kHiraganaRo);
static_assert(serialCodeOf(0x82ED) == kHiraganaWa && serialCodeOf(0x82F0) == kHiraganaWo &&
              serialCodeOf(0x82F1) == kHiraganaN && serialCodeOf(0xFCFC) == kSpaceMarkerCode);

// Membership of the symbol table, indexed by serial code - 256.
using SymbolSet = std::array<bool, kSymbolLastCode - kSymbolFirstCode + 1>;
constexpr SymbolSet makeSymbolSet() {
  SymbolSet set{};
  for (std::uint16_t sjis : kFullWidthSymbolTable) set[serialCodeOf(sjis) - kSymbolFirstCode] = true;
  return set;
}
constexpr SymbolSet kMarkedSymbols = makeSymbolSet();

constexpr bool tableIsWellFormed() {
  int distinct = 0;
  for (bool marked : kMarkedSymbols) distinct += marked ? 1 : 0;
  for (std::uint16_t sjis : kFullWidthSymbolTable) {
    if (sjis < 0x8140 || sjis > 0x829E || (sjis & 0xFF) == 0x7F) return false;
  }
  return distinct == static_cast<int>(std::size(kFullWidthSymbolTable));
}
static_assert(tableIsWellFormed(), "symbol codes must be distinct and lie in 0x8140-0x829E");

constexpr int kTab = 0x09;
constexpr std::int64_t kLineEndBytes = 2;  // CR LF

// Finished records are written to the temporary file in pieces of this size.
constexpr std::size_t kSpoolBufferBytes = 13107 * kAttributeRecordSize;  // about 64 KB

unsigned char attributeOf(int byteClass) {
  return byteClass == kMarkedClass ? kAttributeMarked : kAttributeUnmarked;
}

// An anonymous file for the records: created in $TMPDIR (else /tmp) and unlinked
// at once, so it goes away with its descriptor however the run ends.
int createSpoolFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = dir != nullptr && *dir != '\0' ? dir : "/tmp";
  path += "/kvt-attributes-XXXXXX";
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) raiseErrno(errno, "create a temporary file " + path);
  if (::unlink(path.c_str()) != 0) {
    const int err = errno;
    ::close(fd);
    raiseErrno(err, "unlink " + path);
  }
  return fd;
}

}  // namespace

int characterClass(int code) {
  if (code < kSymbolFirstCode) return kUnmarkedClass;  // every single byte
  if (code <= kSymbolLastCode) {
    return kMarkedSymbols[code - kSymbolFirstCode] ? kMarkedClass : kUnmarkedClass;
  }
  if (code <= kHiraganaRo || code == kHiraganaWa || code == kHiraganaWo || code == kHiraganaN ||
      code == kSpaceMarkerCode) {
    return kMarkedClass;
  }
  return kUnmarkedClass;
}

void shapeOutputLine(SjisString& outputLine, AttributeRunList& runList) {
  // One pass by byte cursor; a tab is one byte, so replacing it in place keeps
  // every other byte where it was. Neighbouring characters of one class are
  // counted here and go to the list as one run.
  // Through a plain pointer, as a store through the string's operator[] makes the
  // compiler read its size and pointer again.
  char* const bytes = outputLine.data();
  const std::string_view line(bytes, outputLine.size());
  int runClass = kNoClass;
  std::int64_t runBytes = 0;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t length = charLengthAt(line, at);
    int characterClassOfBytes = kUnmarkedClass;  // every single byte
    if (length == 1) {
      if (bytes[at] == kTab) bytes[at] = ' ';
    } else {
      characterClassOfBytes = characterClass(charCodeAt(line, at));
    }
    if (characterClassOfBytes != runClass) {
      runList.append(runClass, runBytes);
      runClass = characterClassOfBytes;
      runBytes = 0;
    }
    runBytes += static_cast<std::int64_t>(length);
    at += length;
  }
  runList.append(runClass, runBytes);
  runList.append(kUnmarkedClass, kLineEndBytes);
}

AttributeRunList::~AttributeRunList() {
  if (spoolFd_ >= 0) ::close(spoolFd_);
}

AttributeRunList::AttributeRunList(AttributeRunList&& other) noexcept
    : lastClass_(std::exchange(other.lastClass_, kNoClass)),
      openBytes_(std::exchange(other.openBytes_, 0)),
      textLength_(std::exchange(other.textLength_, 0)),
      buffer_(std::move(other.buffer_)),
      spoolFd_(std::exchange(other.spoolFd_, -1)),
      spooledBytes_(std::exchange(other.spooledBytes_, 0)) {
  other.buffer_.clear();
}

AttributeRunList& AttributeRunList::operator=(AttributeRunList&& other) noexcept {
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

void AttributeRunList::append(int byteClass, std::int64_t count) {
  if (count <= 0) return;
  textLength_ += count;
  if (byteClass != lastClass_) {
    if (openBytes_ > 0) addRecord(lastClass_, openBytes_);
    lastClass_ = byteClass;
    openBytes_ = 0;
  }
  openBytes_ += count;
  if (openBytes_ < kMaxRecordCount) return;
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
  if (buffer_.size() >= kSpoolBufferBytes) spoolBuffer();
}

void AttributeRunList::spoolBuffer() {
  if (spoolFd_ < 0) spoolFd_ = createSpoolFile();
  std::string_view bytes = buffer_;
  while (!bytes.empty()) {
    const ssize_t n = ::write(spoolFd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      raiseErrno(errno, "write the temporary attribute file");
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  spooledBytes_ += static_cast<std::int64_t>(buffer_.size());
  buffer_.clear();
}

void AttributeRunList::readRecords(const std::function<void(std::string_view)>& write) const {
  if (spooledBytes_ > 0) {
    std::string chunk(kSpoolBufferBytes, '\0');
    for (std::int64_t offset = 0; offset < spooledBytes_;) {
      const auto want = static_cast<std::size_t>(
          std::min<std::int64_t>(static_cast<std::int64_t>(chunk.size()), spooledBytes_ - offset));
      const ssize_t n = ::pread(spoolFd_, chunk.data(), want, offset);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) raiseErrno(errno, "read the temporary attribute file");
      if (n == 0) throw KvtError(kErrDeviceIo, "the temporary attribute file is short");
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

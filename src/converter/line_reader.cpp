// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/line_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "text/kvt_error.h"

namespace kvt {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr int kWaitSliceMs = 100;
constexpr char kCr = 0x0D;
constexpr char kLf = 0x0A;
constexpr char kNul = 0x00;
constexpr char kEndOfFile = 0x1A;

// The bytes that end a run of ordinary line bytes, looked up in one step.
constexpr std::array<bool, 256> kRunEnds = [] {
  std::array<bool, 256> ends{};
  for (char b : {kCr, kLf, kNul, kEndOfFile}) ends[static_cast<unsigned char>(b)] = true;
  return ends;
}();

// The end of the run of ordinary line bytes that starts at `from`, found
// sixteen bytes at a time (eight without SSE2) while none of them is below
// 0x20, where every run end lies.
std::size_t runEnd(const char* data, std::size_t from, std::size_t size) {
  std::size_t at = from;
#ifdef __SSE2__
  const __m128i highestControl = _mm_set1_epi8(0x1F);
  while (at + 16 <= size) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    // A byte below 0x20 is its own maximum with 0x1F.
    const __m128i low = _mm_cmpeq_epi8(_mm_max_epu8(bytes, highestControl), highestControl);
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(low));
    if (mask == 0) {
      at += 16;
      continue;
    }
    do {
      const std::size_t end = at + static_cast<std::size_t>(std::countr_zero(mask));
      if (kRunEnds[static_cast<unsigned char>(data[end])]) return end;
      mask &= mask - 1;  // a control byte that is a byte of the line, such as a tab
    } while (mask != 0);
    at += 16;
  }
#else
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  while (at + 8 <= size) {
    std::uint64_t word;
    std::memcpy(&word, data + at, 8);
    // The high bit of each byte below 0x20; the lowest one set is exact (a
    // borrow only reaches the bytes above it).
    const std::uint64_t low = (word - 0x20 * kOnes) & ~word & kHighBits;
    if (low == 0) {
      at += 8;
      continue;
    }
    if constexpr (std::endian::native == std::endian::little) {
      at += static_cast<std::size_t>(std::countr_zero(low)) / 8;
      if (kRunEnds[static_cast<unsigned char>(data[at])]) return at;
      ++at;  // a control byte that is a byte of the line, such as a tab
    } else {
      for (const std::size_t stop = at + 8; at < stop; ++at) {
        if (kRunEnds[static_cast<unsigned char>(data[at])]) return at;
      }
    }
  }
#endif
  for (; at < size; ++at) {
    if (kRunEnds[static_cast<unsigned char>(data[at])]) return at;
  }
  return at;
}

int openForReading(const std::string& path, const LineReader::InterruptCheck& onInterrupt) {
  int fd;
  // Opening a FIFO blocks until a writer comes; an interrupt must not hang there.
  while ((fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC)) < 0) {
    if (errno != EINTR) raiseErrno(errno, "open " + path);
    if (onInterrupt) onInterrupt();
  }
  struct stat st;
  int err = 0;
  if (fstat(fd, &st) != 0) {
    err = errno;
  } else if (S_ISDIR(st.st_mode)) {
    err = EISDIR;  // Linux opens a directory for reading; here it is no text file
  }
  if (err != 0) {
    ::close(fd);
    raiseErrno(err, "open " + path);
  }
  return fd;
}

}  // namespace

LineReader::LineReader(const std::string& path, InterruptCheck onInterrupt)
    : LineReader(openForReading(path, onInterrupt), onInterrupt) {}

LineReader::LineReader(int fd, InterruptCheck onInterrupt)
    : fd_(fd), onInterrupt_(std::move(onInterrupt)), buffer_(kBufferSize) {
  struct stat st;
  seekable_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

LineReader::LineReader(Pull pull) : fd_(-1), pull_(std::move(pull)), buffer_(kBufferSize) {}

LineReader::LineReader(int fd, std::string_view firstBytes, bool endAfterThem,
                       InterruptCheck onInterrupt)
    : LineReader(fd, std::move(onInterrupt)) {
  // They are in the buffer as if one read had brought them.
  if (firstBytes.size() > buffer_.size()) buffer_.resize(firstBytes.size());
  firstBytes.copy(buffer_.data(), firstBytes.size());
  len_ = firstBytes.size();
  ended_ = endAfterThem;
}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

void LineReader::close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) raiseErrno(errno, "close input");
}

bool LineReader::fill() {
  if (ended_) return false;
  if (pull_) {
    len_ = pull_(buffer_.data(), buffer_.size());
    pos_ = 0;
    ended_ = len_ == 0;
    return !ended_;
  }
  if (fd_ < 0) return false;
  bool waiting = false;  // the idle hook has been called for this wait
  for (;;) {
    // Wait in slices and look for an interrupt before each, so that a request
    // made just before a wait on a slow pipe is not missed until more input
    // comes. A regular file is always ready.
    if (onInterrupt_) onInterrupt_();
    pollfd ready{fd_, POLLIN, 0};
    const int polled = ::poll(&ready, 1, waiting || !onIdle_ ? kWaitSliceMs : 0);
    if (polled < 0 && errno != EINTR) raiseErrno(errno, "poll");
    if (polled == 0 && !waiting && onIdle_) {
      waiting = true;
      onIdle_();
      continue;
    }
    if (polled <= 0) continue;
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n > 0) {
      pos_ = 0;
      len_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) {
      ended_ = true;
      return false;
    }
    if (errno != EINTR && errno != EAGAIN) raiseErrno(errno, "read");
  }
}

int LineReader::peekSpecialByte() {
  for (;;) {
    if (pos_ == len_ && !fill()) return -1;
    const char b = buffer_[pos_];
    if (b == kNul) {
      ++pos_;
      continue;
    }
    if (b == kEndOfFile) {
      ended_ = true;
      pos_ = len_ = 0;
      return -1;
    }
    if (skipLf_) {
      skipLf_ = false;
      if (b == kLf) {
        ++pos_;
        continue;
      }
    }
    return static_cast<unsigned char>(b);
  }
}

bool LineReader::atEnd() { return peekByte() < 0; }

SjisString LineReader::readLine() {
  SjisString line;
  readLine(line);
  return line;
}

long long LineReader::countRestOfLine() {
  if (!seekable_) return -1;
  long long count = 0;
  // Counts the bytes of `chunk` that readLine keeps; true at the line's end.
  const auto scan = [&](const char* chunk, std::size_t size) {
    for (std::size_t at = 0; at < size; ++at) {
      switch (chunk[at]) {
        case kNul:
          break;
        case kLf:
        case kCr:
        case kEndOfFile:
          return true;
        default:
          ++count;
      }
    }
    return false;
  };
  if (scan(buffer_.data() + pos_, len_ - pos_)) return count;
  off_t offset = ::lseek(fd_, 0, SEEK_CUR);
  if (offset < 0) return -1;
  std::vector<char> chunk(kBufferSize);
  for (;;) {
    const ssize_t n = ::pread(fd_, chunk.data(), chunk.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;  // the read itself will meet the failure and report it
    }
    if (n == 0 || scan(chunk.data(), static_cast<std::size_t>(n))) return count;
    offset += n;
  }
}

void LineReader::readLine(SjisString& line) {
  if (atEnd()) throw KvtError(Fault::ReadPastEnd, "read past the end of a file");
  line.clear();
  appendLineHere(line);
}

bool LineReader::readLineIfAny(SjisString& line) {
  if (atEnd()) return false;
  line.clear();
  appendLineHere(line);
  return true;
}

bool LineReader::appendLineIfAny(SjisString& text) {
  if (atEnd()) return false;
  appendLineHere(text);
  return true;
}

void LineReader::appendLineHere(SjisString& text) {
  bool measured = false;
  // Before `count` more bytes of the line at pos_ go to `text`: a text that
  // would grow past kLookAheadBytes gets one buffer of its final size instead,
  // rather than doublings that leave up to twice the line allocated (three
  // times while copying).
  const auto makeRoom = [&](std::size_t count) {
    const std::size_t needed = text.size() + count;
    if (measured || needed <= text.capacity()) return;
    if (needed <= kLookAheadBytes && 2 * text.capacity() <= kLookAheadBytes) return;
    measured = true;
    const long long rest = countRestOfLine();
    if (rest < 0) return;
    SjisString sized;
    sized.reserve(text.size() + static_cast<std::size_t>(rest) + 1);
    sized.append(text);
    text.swap(sized);
  };
  for (;;) {
    if (pos_ == len_ && !fill()) return;
    // Copy the run of ordinary bytes at once, then look at the byte that ends it.
    const std::size_t run = runEnd(buffer_.data(), pos_, len_);
    if (run > pos_) {
      makeRoom(run - pos_);
      text.append(buffer_.data() + pos_, run - pos_);
      pos_ = run;
    }
    if (pos_ == len_) continue;
    const char b = buffer_[pos_];
    switch (b) {
      case kNul:
        break;
      case kLf:
        ++pos_;
        return;
      case kCr:
        ++pos_;
        // Its LF, when it is already here; else the next look takes it.
        if (pos_ < len_ && buffer_[pos_] == kLf) {
          ++pos_;
        } else {
          skipLf_ = true;
        }
        return;
      default:  // kEndOfFile
        ended_ = true;
        pos_ = len_ = 0;
        return;
    }
    ++pos_;
  }
}

}  // namespace kvt

// SPDX-License-Identifier: GPL-3.0-or-later
// Text files read line by line, whichever line ends they were written with:
//  - a line ends at CR LF, at CR (0x0D) or at LF (0x0A); LF CR is two line
//    ends, so "a\n\rb" is the lines "a", "" and "b";
//  - NUL bytes are dropped, even between a CR and its LF; 0x1A ends the file
//    like its physical end;
//  - the last line needs no terminator; a line has no length limit.
// The file is read through a fixed buffer, so memory grows with the longest
// line only; a long line of a regular file is measured by reading ahead before
// it is copied, so that its string is allocated once, at its size.
#ifndef KVT_CONVERTER_LINE_READER_H_
#define KVT_CONVERTER_LINE_READER_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text/sjis.h"

namespace kvt {

class LineReader {
 public:
  // Lines up to this size grow as they are read; a longer one is measured first.
  static constexpr std::size_t kLookAheadBytes = 256 * 1024;

  // Called before each wait for input and when a blocking open is interrupted
  // by a signal; it throws to abandon the read, or returns to go on waiting.
  using InterruptCheck = std::function<void()>;

  // Opens `path` for reading. Any failure, including a directory, throws
  // KvtError with the code of its errno.
  LineReader(const std::string& path, InterruptCheck onInterrupt);
  // Reads from an open descriptor, which the reader then owns.
  LineReader(int fd, InterruptCheck onInterrupt);
  // Reads what `pull` gives: up to `size` bytes into `buffer`, 0 at the end.
  using Pull = std::function<std::size_t(char* buffer, std::size_t size)>;
  explicit LineReader(Pull pull);
  // The same for a descriptor whose first bytes were already read from it (to
  // look at them): the lines are those of `firstBytes` followed by the rest of
  // the descriptor, or of `firstBytes` alone when `endAfterThem` (the input
  // ended there; a terminal is then not asked for more).
  LineReader(int fd, std::string_view firstBytes, bool endAfterThem, InterruptCheck onInterrupt);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // True when no byte is left before the end of the file. May block for input.
  bool atEnd();
  // The next line without its terminator. Reading at the end throws Fault::ReadPastEnd.
  SjisString readLine();
  // The same into `line`, whose capacity is reused. When the line outgrows
  // that capacity and its string would grow past kLookAheadBytes, it gets a
  // buffer of its exact size plus one byte (room for the space that the symbol
  // substitution appends).
  void readLine(SjisString& line);
  // readLine into `line` when a line is left (true), else false: one look
  // for the end instead of atEnd's and readLine's.
  bool readLineIfAny(SjisString& line);
  // The same, appending the line to `text`, whose bytes before it stay; the
  // measuring of a long line is as for readLine.
  bool appendLineIfAny(SjisString& text);
  // Closes the file; a failure throws KvtError.
  void close();
  // Called once each time the reader is about to wait for input that has not
  // come yet (a pipe or a terminal), so that what was read can be dealt with
  // meanwhile. It may throw, to abandon the read.
  using IdleHook = std::function<void()>;
  void setIdleHook(IdleHook onIdle) { onIdle_ = std::move(onIdle); }

 private:
  // The next byte that counts (NULs skipped, the LF after a line's CR
  // consumed), -1 at the end of the file; it stays unread.
  int peekByte() {
    // The common case, a byte of the buffer that is nothing special, here.
    if (pos_ < len_ && !skipLf_) {
      const unsigned char b = static_cast<unsigned char>(buffer_[pos_]);
      if (b != 0 && b != 0x1A) return b;
    }
    return peekSpecialByte();
  }
  int peekSpecialByte();
  // The line at pos_, which is not at the end, appended to `text`.
  void appendLineHere(SjisString& text);
  bool fill();
  // The bytes that the line being read will still get, counted without
  // consuming anything; -1 when the input cannot be read ahead (a pipe).
  long long countRestOfLine();

  int fd_;
  InterruptCheck onInterrupt_;
  IdleHook onIdle_;
  Pull pull_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool ended_ = false;     // physical end or 0x1A reached
  bool skipLf_ = false;    // the last line ended at a CR: an LF next belongs to it
  bool seekable_ = false;  // a regular file, which can be read ahead
};

}  // namespace kvt

#endif  // KVT_CONVERTER_LINE_READER_H_

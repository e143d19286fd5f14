// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/fd_io.h"
#include "text/kvt_error.h"

namespace kvt {

namespace {

// Turns Shift-JIS and UTF-8 text into the console's encoding and writes it to two descriptors,
// remembering what it has left on the screen. Message lines go to outFd_ and throw when a write
// fails; failure and detail lines go to errFd_ and ignore it. The flags progressShown_ and
// cursorHidden_ record what must be undone, and the destructor undoes both.
constexpr std::string_view kHideCursor = "\x1B[?25l";
constexpr std::string_view kShowCursor = "\x1B[?25h";
constexpr std::string_view kClearToEnd = "\x1B[K";

// A failed progress line: standard output, which the command line names "-".
[[noreturn]] void raiseConsoleError(int err) { raiseFileErrno(err, "-", "console output"); }

}  // namespace

ConsoleEncoding consoleEncodingForCodeset(std::string_view codeset) {
  return codesetIsShiftJis(codeset) ? ConsoleEncoding::ShiftJis : ConsoleEncoding::Utf8;
}

ConsoleEncoding consoleEncodingFromLocale() {
  return localeIsShiftJis() ? ConsoleEncoding::ShiftJis : ConsoleEncoding::Utf8;
}

Console::Console(ConsoleEncoding encoding, int outFd, int errFd)
    : encoding_(encoding), outFd_(outFd), errFd_(errFd) {}

Console::~Console() {
  clearProgress();
  showCursor();
}

std::string Console::encode(std::string_view sjis) {
  switch (encoding_) {
    case ConsoleEncoding::ShiftJis:
      return std::string(sjis);
    case ConsoleEncoding::Utf8:
      return converter_.convert(sjis);
  }
  return std::string(sjis);
}

void Console::message(std::string_view sjis) {
  clearProgressForOutput();
  // A short line and its line end go out in one writeAll call; a longer one is never built whole
  // in memory.
  if (sjis.size() <= SjisToUtf8::kPieceBytes) {
    const std::string line = encode(sjis) + '\n';
    if (!writeAll(outFd_, line)) raiseConsoleError(errno);
    return;
  }
  const auto write = [&](std::string_view bytes) {
    if (!writeAll(outFd_, bytes)) raiseConsoleError(errno);
  };
  switch (encoding_) {
    case ConsoleEncoding::ShiftJis:
      write(sjis);
      break;
    case ConsoleEncoding::Utf8:
      converter_.convert(sjis, write);
      break;
  }
  write("\n");
}

void Console::messageUtf8(std::string_view utf8) {
  clearProgressForOutput();
  switch (encoding_) {
    case ConsoleEncoding::ShiftJis: {
      // The decoder is made at the first UTF-8 line and kept for the later ones.
      if (!utf8Decoder_) utf8Decoder_.emplace();
      const std::string line = utf8Decoder_->decodeShowing(utf8) + '\n';
      if (!writeAll(outFd_, line)) raiseConsoleError(errno);
      return;
    }
    case ConsoleEncoding::Utf8:
      if (!writeAll(outFd_, utf8) || !writeAll(outFd_, "\n")) raiseConsoleError(errno);
      return;
  }
}

void Console::failure(std::string_view sjis, bool bell) {
  clearProgress();
  std::string line = bell ? "\a" : "";
  line += encode(sjis);
  line += '\n';
  writeAll(errFd_, line);
}

void Console::failureDetail(std::string_view name, std::string_view sjisCause, int err) {
  clearProgress();
  std::string line = "kvt: ";
  line += name;
  if (!sjisCause.empty()) {
    line += ": " + encode(sjisCause);
  } else if (err != 0) {
    line += ": ";
    line += std::strerror(err);
  }
  line += '\n';
  writeAll(errFd_, line);
}

void Console::detailLine(std::string_view bytes) {
  clearProgress();
  std::string line(bytes);
  line += '\n';
  writeAll(errFd_, line);
}

void Console::progress(std::string_view text) {
  std::string line = "\r";
  line += text;
  // Erases the tail of a longer line before it: 99 drawn over 100 would otherwise read 990.
  line += kClearToEnd;
  if (writeAll(errFd_, line)) progressShown_ = true;
}

void Console::clearProgress() {
  if (!progressShown_) return;
  // Reset before the write, so a failed clear is not tried again.
  progressShown_ = false;
  writeAll(errFd_, std::string("\r") + std::string(kClearToEnd));
}

void Console::clearProgressForOutput() {
  // When outFd_ is a file or pipe apart from errFd_, the progress line stays, since the message
  // cannot land on it.
  if (progressShown_ && (outFd_ == errFd_ || isatty(outFd_) == 1)) clearProgress();
}

void Console::messagesToStandardError() {
  // Must come before outFd_ changes: the show sequence has to reach the descriptor that got the
  // hide sequence.
  showCursor();
  outFd_ = errFd_;
}

void Console::hideCursor() {
  if (cursorHidden_ || isatty(outFd_) != 1) return;
  // A failed write leaves the flag unset, so showCursor sends nothing later.
  if (writeAll(outFd_, kHideCursor)) cursorHidden_ = true;
}

void Console::showCursor() {
  if (!cursorHidden_) return;
  cursorHidden_ = false;
  writeAll(outFd_, kShowCursor);
}

}  // namespace kvt

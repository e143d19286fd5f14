// SPDX-License-Identifier: GPL-3.0-or-later
// The console: one line per message, Shift-JIS text shown in the terminal's
// encoding, progress on standard output and failures on standard error.
#ifndef KVT_DRIVER_CONSOLE_H_
#define KVT_DRIVER_CONSOLE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/sjis_to_utf8.h"
#include "text/utf8_codec.h"

namespace kvt {

enum class ConsoleEncoding { ShiftJis, Utf8 };

// Shift_JIS and its Windows form are shown raw; any other codeset gets UTF-8.
ConsoleEncoding consoleEncodingForCodeset(std::string_view codeset);

// The encoding of the current LC_CTYPE locale (setlocale must have run).
ConsoleEncoding consoleEncodingFromLocale();

class Console {
 public:
  explicit Console(ConsoleEncoding encoding, int outFd = 1, int errFd = 2);
  // Clears the progress line and shows the cursor again if this console hid
  // it.
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // A progress or result line on standard output; a failed write throws KvtError.
  // A long one (the screen echo of a long line) is converted and written in
  // pieces.
  void message(std::string_view sjis);
  // The same for a UTF-8 line (the echo of UTF-8 text): shown as it is, or in
  // Shift-JIS, where a character Shift-JIS has not shows as ？.
  void messageUtf8(std::string_view utf8);
  // A failure line on standard error, after the bell when `bell`. Write failures
  // are ignored: there is nowhere left to report them.
  void failure(std::string_view sjis, bool bell);
  // The line under a failure message on standard error: "kvt: NAME: CAUSE".
  // NAME is written as the bytes the user gave; CAUSE is `sjisCause` when it
  // is not empty, else the system's text for `err` (in the locale's language).
  void failureDetail(std::string_view name, std::string_view sjisCause, int err);

  // A line of the console's own bytes (see encode) on standard error; write
  // failures are ignored, as for failure.
  void detailLine(std::string_view bytes);

  // From now on progress and result lines go to standard error: standard
  // output carries the converted text.
  void messagesToStandardError();

  // The progress line (ASCII) on standard error, drawn over the one before
  // it; every other line written to the terminal clears it first, and so
  // does clearProgress. Only for a terminal: the caller checks.
  void progress(std::string_view text);
  void clearProgress();

  // Hides the text cursor, only when standard output is a terminal.
  void hideCursor();
  void showCursor();

  // The bytes that a message becomes on this console (without the line end).
  std::string encode(std::string_view sjis);

 private:
  ConsoleEncoding encoding_;
  SjisToUtf8 converter_;
  std::optional<Utf8Decoder> utf8Decoder_;  // for UTF-8 lines on a Shift-JIS console
  int outFd_;
  int errFd_;
  bool cursorHidden_ = false;
  bool progressShown_ = false;
  // Before a line on standard output: the progress line goes when both show
  // on the terminal.
  void clearProgressForOutput();
};

}  // namespace kvt

#endif  // KVT_DRIVER_CONSOLE_H_

// SPDX-License-Identifier: GPL-3.0-or-later
// The progress line of a kanji-kana conversion (switch M), which takes
// minutes for a book: on standard error when it is a terminal, once the
// conversion has taken more than a second, redrawn in place a few times a
// second and cleared at the end (the Console clears it before any other line).
//
//   kvt: 42% of 1.3 MiB, 19.5 KiB/s, 0:41 left
//   kvt: 512.0 KiB, 19.5 KiB/s                    (a pipe: no size to share)
//
// The figures are of the Braille input: bytes read and converted, and the
// rate since the start.
#ifndef KVT_DRIVER_PROGRESS_LINE_H_
#define KVT_DRIVER_PROGRESS_LINE_H_

#include <chrono>
#include <cstdint>
#include <string>

#include "driver/console.h"

namespace kvt {

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;
  // The line is shown only after this long, and redrawn at most this often.
  static constexpr std::chrono::milliseconds kDelay{1000};
  static constexpr std::chrono::milliseconds kRedraw{200};

  // `totalBytes` is the input's size, 0 when it is unknown; `start` is when
  // the conversion began. Nothing is ever shown when `shown` is false.
  ProgressLine(Console& console, bool shown, std::uint64_t totalBytes, Clock::time_point start);

  // The conversion has done `lines` input lines of `bytes` bytes (line ends
  // not counted), as the converter's observer hears.
  void update(std::uint64_t lines, std::uint64_t bytes, Clock::time_point now);

  // The line's text: `done` input bytes of `total` (0: unknown) in `seconds`.
  static std::string text(std::uint64_t done, std::uint64_t total, double seconds);

 private:
  Console& console_;
  bool shown_;
  std::uint64_t totalBytes_;
  Clock::time_point start_;
  Clock::time_point lastDrawn_{};
};

// The size of the regular file at `fd` or named `path` (fd < 0); 0 when it is
// not one (a pipe, a terminal) or cannot be looked at.
std::uint64_t regularFileSize(int fd, const std::string& path);

}  // namespace kvt

#endif  // KVT_DRIVER_PROGRESS_LINE_H_

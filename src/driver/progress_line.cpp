// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/progress_line.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>

namespace kvt {

namespace {

// 512 B, 12.3 KiB, 4.5 MiB, 1.2 GiB.
std::string amount(double bytes) {
  const char* const units[] = {"B", "KiB", "MiB", "GiB"};
  int unit = 0;
  // 1,572,864 bytes are divided twice and give 1.5 MiB. GiB is the last unit, so larger amounts
  // just get a larger number.
  while (bytes >= 1024 && unit < 3) {
    bytes /= 1024;
    ++unit;
  }
  char text[32];
  if (unit == 0) {
    std::snprintf(text, sizeof text, "%.0f %s", bytes, units[unit]);
  } else {
    std::snprintf(text, sizeof text, "%.1f %s", bytes, units[unit]);
  }
  return text;
}

// 0:41, 12:05, 1:02:33.
std::string duration(double seconds) {
  // Rounded once to whole seconds before splitting, so no field can show 60: 3,661 gives 1:01:01
  // and 59.7 gives 1:00.
  const long total = std::lround(seconds);
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  }
  return text;
}

}  // namespace

ProgressLine::ProgressLine(Console& console, bool shown, std::uint64_t totalBytes,
                           Clock::time_point start)
    : console_(console), shown_(shown), totalBytes_(totalBytes), start_(start) {}

void ProgressLine::update(std::uint64_t lines, std::uint64_t bytes, Clock::time_point now) {
  // lastDrawn_ starts at the clock's epoch and moves only when a line is drawn, so a skipped
  // update does not put off the next one.
  if (!shown_ || now - start_ < kDelay || now - lastDrawn_ < kRedraw) return;
  lastDrawn_ = now;
  // Each line end is at least one byte of the file.
  const std::uint64_t done = bytes + lines;
  console_.progress(text(done, totalBytes_, std::chrono::duration<double>(now - start_).count()));
}

std::string ProgressLine::text(std::uint64_t done, std::uint64_t total, double seconds) {
  // Taken from the count before it is capped below. No elapsed time gives rate 0, which leaves out
  // both the speed and the time left.
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  std::string line = "kvt: ";
  if (total == 0) {
    line += amount(static_cast<double>(done));
  } else {
    // The subtraction below is unsigned: 2,100 of 2,048 would wrap to a huge remainder instead of
    // giving 0 left.
    if (done > total) done = total;
    line += std::to_string(done * 100 / total) + "% of " + amount(static_cast<double>(total));
  }
  if (rate > 0) {
    line += ", " + amount(rate) + "/s";
    if (total != 0) line += ", " + duration(static_cast<double>(total - done) / rate) + " left";
  }
  return line;
}

std::uint64_t regularFileSize(int fd, const std::string& path) {
  struct stat st {};
  const int got = fd >= 0 ? fstat(fd, &st) : stat(path.c_str(), &st);
  // An empty file also gives 0 and is treated like an unknown size, so text() never divides by it.
  if (got != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace kvt

// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/progress_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace kvt {
namespace {

struct TextCase {
  std::uint64_t done;
  std::uint64_t total;
  double seconds;
  const char* text;
};

TEST(ProgressLineTest, Text) {
  const TextCase cases[] = {
      {0, 2048, 0, "kvt: 0% of 2.0 KiB"},
      {512, 2048, 2, "kvt: 25% of 2.0 KiB, 256 B/s, 0:06 left"},
      {1536 * 1024, 3 * 1024 * 1024, 60, "kvt: 50% of 3.0 MiB, 25.6 KiB/s, 1:00 left"},
      {1, 10 * 1024 * 1024, 1, "kvt: 0% of 10.0 MiB, 1 B/s, 2912:42:39 left"},
      // Line ends counted as one byte each may pass the size by a little.
      {2100, 2048, 1, "kvt: 100% of 2.0 KiB, 2.1 KiB/s, 0:00 left"},
      // A pipe: what was read, and the rate.
      {5 * 1024 * 1024 + 512 * 1024, 0, 11, "kvt: 5.5 MiB, 512.0 KiB/s"},
      {0, 0, 0, "kvt: 0 B"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(ProgressLine::text(c.done, c.total, c.seconds), c.text) << c.text;
  }
}

std::string drain(int fd) {
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// Shown after a second, redrawn at most five times a second, in place; any
// other line on standard error clears it first, and so does the end.
TEST(ProgressLineTest, DrawnInPlaceAndCleared) {
  int err[2];
  ASSERT_EQ(pipe2(err, O_NONBLOCK), 0);
  {
    Console console(ConsoleEncoding::Utf8, err[1], err[1]);
    const ProgressLine::Clock::time_point start{};
    ProgressLine line(console, true, 4096, start);
    using std::chrono::milliseconds;
    line.update(10, 500, start + milliseconds(900));   // too early
    line.update(20, 1004, start + milliseconds(1000));
    line.update(30, 1500, start + milliseconds(1100));  // too soon after
    line.update(40, 2008, start + milliseconds(1250));
    console.failure("x", false);
    line.update(50, 3000, start + milliseconds(1500));
    ProgressLine hidden(console, false, 4096, start);
    hidden.update(50, 3000, start + milliseconds(5000));
  }
  EXPECT_EQ(drain(err[0]),
            "\rkvt: 25% of 4.0 KiB, 1.0 KiB/s, 0:03 left\x1B[K"
            "\rkvt: 50% of 4.0 KiB, 1.6 KiB/s, 0:01 left\x1B[K"
            "\r\x1B[Kx\n"
            "\rkvt: 74% of 4.0 KiB, 2.0 KiB/s, 0:01 left\x1B[K"
            "\r\x1B[K");
  close(err[0]);
  close(err[1]);
}

}  // namespace
}  // namespace kvt

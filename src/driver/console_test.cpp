// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/messages.h"
#include "text/kvt_error.h"

namespace kvt {
namespace {

// Checks the exact bytes a Console writes by giving it a temporary file, pipes or a
// pseudo-terminal as its descriptors and reading them back. The tests that write keep the Console
// in an inner block, so its destructor runs while the descriptors are still open. Encoding choice,
// piecewise conversion and the error texts are compared directly.
TEST(ConsoleTest, CodesetsShownRaw) {
  for (const char* codeset : {"SHIFT_JIS", "Shift_JIS", "SJIS", "CP932", "WINDOWS-31J"}) {
    EXPECT_EQ(consoleEncodingForCodeset(codeset), ConsoleEncoding::ShiftJis) << codeset;
  }
  // EUC-JP carries Japanese too, yet it is not of the Shift-JIS family and so gets UTF-8.
  for (const char* codeset : {"UTF-8", "ANSI_X3.4-1968", "EUC-JP", ""}) {
    EXPECT_EQ(consoleEncodingForCodeset(codeset), ConsoleEncoding::Utf8) << codeset;
  }
}

// Reads what a Console wrote to a pipe.
std::string drain(int fd) {
  std::string text;
  char buffer[256];
  ssize_t n;
  // Ends at end of file, which a pipe gives only once its write ends are closed; before that, read
  // would block.
  while ((n = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// Reads a whole file from its first byte.
std::string readBack(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  // pread takes its offset from the bytes gathered so far and leaves the file position alone,
  // which the console's writes share.
  while ((n = pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// A long text is converted a piece at a time: characters cut at a piece's
// end, bytes that cannot be decoded there and a lead byte at the very end give
// what the parts give on their own.
TEST(ConsoleTest, LongTextIsConvertedInPieces) {
  const std::size_t k = SjisToUtf8::kPieceBytes;
  // The first two-byte character lies at offsets k - 1 and k, so a cut at k would split it. The
  // bytes 85 81 40 start at 2k - 2 and reach across 2k in the same way.
  const std::string parts[] = {std::string(k - 1, 'a'),
                               "\x82\xA0",
                               std::string(k - 3, 'b'),
                               "\x85\x81\x40",
                               "\xFC\xFC",
                               std::string(k - 1, 'c'),
                               "\x81\x40",
                               "\x82"};
  SjisToUtf8 converter;
  std::string whole, expected;
  for (const std::string& part : parts) {
    whole += part;
    // No part is longer than k - 1 bytes, so each converts without a cut and the sum shows what
    // the whole must give.
    expected += converter.convert(part);
  }
  // Compared inside EXPECT_TRUE, so that a failure does not print the very long strings.
  EXPECT_TRUE(converter.convert(whole) == expected);

  std::string pieces;
  std::size_t largest = 0;
  converter.convert(whole, [&](std::string_view piece) {
    pieces.append(piece);
    largest = std::max(largest, piece.size());
  });
  EXPECT_TRUE(pieces == expected);
  // A one-byte half-width katakana takes three bytes in UTF-8, so k bytes can grow to 3k; the 16
  // is slack. The bound shows that the text did not arrive as one block.
  EXPECT_LE(largest, 3 * k + 16);

  // A long message is written in pieces too, as the short ones are.
  for (ConsoleEncoding encoding : {ConsoleEncoding::Utf8, ConsoleEncoding::ShiftJis}) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
      Console console(encoding, fileno(file), fileno(file));
      console.message(whole);
      // The whole text is over kPieceBytes, so message takes its piecewise path, while encode
      // returns the same text in one string.
      EXPECT_TRUE(readBack(fileno(file)) == console.encode(whole) + "\n");
    }
    std::fclose(file);
  }
}

TEST(ConsoleTest, StreamsAndBell) {
  int out[2], err[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(err), 0);
  {
    Console console(ConsoleEncoding::Utf8, out[1], err[1]);
    console.hideCursor();  // a pipe is no terminal: nothing is written
    console.message(kMsgStart);
    console.failure(kMsgNotFound, true);
    console.failure(kMsgAbort, false);
  }
  // Without closing both write ends, drain would wait for more bytes and never return.
  close(out[1]);
  close(err[1]);
  EXPECT_EQ(drain(out[0]), "変換開始\n");
  // The bell byte stands only before the first failure, which asked for it.
  EXPECT_EQ(drain(err[0]), "\aファイルが見つかりません\n処理を中断します\n");
  close(out[0]);
  close(err[0]);
}

TEST(ConsoleTest, CursorHiddenOnATerminalAndShownAgain) {
  // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test process.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) GTEST_SKIP() << "no pty";
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  termios raw;
  ASSERT_EQ(tcgetattr(terminal, &raw), 0);
  // Raw mode turns off output processing, which could otherwise turn the line end into a carriage
  // return and a line feed and break the comparison.
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(terminal, TCSANOW, &raw), 0);
  {
    Console console(ConsoleEncoding::Utf8, terminal, terminal);
    console.hideCursor();
    console.message("a");
  }
  close(terminal);
  std::string seen;
  char buffer[64];
  ssize_t n;
  // With the terminal side closed, read gives what is still buffered and then 0 or an error;
  // either ends the loop.
  while ((n = read(master, buffer, sizeof buffer)) > 0)
    seen.append(buffer, static_cast<std::size_t>(n));
  close(master);
  // The last sequence comes from the destructor, as the test never calls showCursor.
  EXPECT_EQ(seen, "\x1B[?25la\n\x1B[?25h");
}

TEST(ConsoleTest, ErrorMessages) {
  SjisToUtf8 converter;
  struct Case {
    Error::Code code;
    const char* message;
  };
  const Case kCases[] = {
      {Error::Code::BadFileNameOrNumber, "ファイル名が不適切です"},
      {Error::Code::FileNotFound, "ファイルが見つかりません"},
      {Error::Code::DeviceIo, "入出力装置に異常があります"},
      {Error::Code::DiskFull, "ディスクが一杯で書き込めません"},
      {Error::Code::ReadPastEnd, "ファイルの最後にリターンがありません"},
      {Error::Code::BadFileName, "ファイル名が不適切です"},
      {Error::Code::DeviceUnavailable, "ドライブの指定に誤りがあります"},
      {Error::Code::PermissionDenied, "書き込み禁止になっています"},
      {Error::Code::DiskNotReady, "ディスクが準備されていません"},
      {Error::Code::General, "エラーが発生しました"},
  };
  for (const Case& c : kCases) {
    // errorMessage gives Shift-JIS, so it is converted before it meets the UTF-8 literals of the
    // table.
    EXPECT_EQ(converter.convert(errorMessage(c.code)), c.message) << static_cast<int>(c.code);
  }
}

}  // namespace
}  // namespace kvt

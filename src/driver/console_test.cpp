#include "driver/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "driver/messages.h"
#include "text/kvt_error.h"

namespace kvt {
namespace {

TEST(ConsoleTest, CodesetsShownRaw) {
  for (const char* codeset : {"SHIFT_JIS", "Shift_JIS", "SJIS", "CP932", "WINDOWS-31J"}) {
    EXPECT_EQ(consoleEncodingForCodeset(codeset), ConsoleEncoding::ShiftJis) << codeset;
  }
  for (const char* codeset : {"UTF-8", "ANSI_X3.4-1968", "EUC-JP", ""}) {
    EXPECT_EQ(consoleEncodingForCodeset(codeset), ConsoleEncoding::Utf8) << codeset;
  }
}

TEST(ConsoleTest, ShiftJisToUtf8) {
  struct Case {
    std::string sjis;
    std::string utf8;
  };
  const Case kCases[] = {
      {"", ""},
      {"abc \\~", "abc \\~"},
      {"\x95\xCF\x8A\xB7\x8A\x4A\x8E\x6E", "変換開始"},
      {"\xB6\xC5", "ｶﾅ"},
      // Each byte that cannot be decoded is one U+FFFD; what follows still shows.
      {"\xFC\xFC", "\uFFFD\uFFFD"},
      {"a\xFC\xFC"
       "b",
       "a\uFFFD\uFFFDb"},
      {"\x82", "\uFFFD"},
      {"\x82\x20x", "\uFFFD x"},
  };
  SjisToUtf8 converter;
  for (const Case& c : kCases) {
    EXPECT_EQ(converter.convert(c.sjis), c.utf8) << ::testing::PrintToString(c.sjis);
  }
}

// Reads what a Console wrote to a pipe.
std::string drain(int fd) {
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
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
  close(out[1]);
  close(err[1]);
  EXPECT_EQ(drain(out[0]), "変換開始\n");
  EXPECT_EQ(drain(err[0]), "\aファイルが見つかりません\n処理を中断します\n");
  close(out[0]);
  close(err[0]);
}

TEST(ConsoleTest, CursorHiddenOnATerminalAndShownAgain) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) GTEST_SKIP() << "no pty";
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  termios raw;
  ASSERT_EQ(tcgetattr(terminal, &raw), 0);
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
  while ((n = read(master, buffer, sizeof buffer)) > 0)
    seen.append(buffer, static_cast<std::size_t>(n));
  close(master);
  EXPECT_EQ(seen, "\x1B[?25la\n\x1B[?25h");
}

TEST(ConsoleTest, ErrorMessages) {
  SjisToUtf8 converter;
  struct Case {
    int code;
    const char* message;
  };
  const Case kCases[] = {
      {kErrBadFileNameOrNumber, "ファイル名が不適切です"},
      {kErrFileNotFound, "ファイルが見つかりません"},
      {kErrDeviceIo, "入出力装置に異常があります"},
      {kErrDiskFull, "ディスクが一杯で書き込めません"},
      {kErrReadPastEnd, "ファイルの最後にリターンがありません"},
      {kErrBadFileName, "ファイル名が不適切です"},
      {kErrDeviceUnavailable, "ドライブの指定に誤りがあります"},
      {kErrPermissionDenied, "書き込み禁止になっています"},
      {kErrDiskNotReady, "ディスクが準備されていません"},
      {kErrIllegalFunctionCall, "エラーが発生しました"},
      {kErrSubscriptOutOfRange, "エラーが発生しました"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(converter.convert(errorMessage(c.code)), c.message) << c.code;
  }
}

}  // namespace
}  // namespace kvt

#include "driver/console.h"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "text/kvt_error.h"

namespace kvt {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
constexpr std::string_view kHideCursor = "\x1B[?25l";
constexpr std::string_view kShowCursor = "\x1B[?25h";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Writes all of `bytes`; returns false with errno set on failure.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

ConsoleEncoding consoleEncodingForCodeset(std::string_view codeset) {
  for (std::string_view name :
       {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J", "MS932"}) {
    if (equalsIgnoringCase(codeset, name)) return ConsoleEncoding::ShiftJis;
  }
  return ConsoleEncoding::Utf8;
}

ConsoleEncoding consoleEncodingFromLocale() {
  const char* codeset = nl_langinfo(CODESET);
  return consoleEncodingForCodeset(codeset != nullptr ? codeset : "");
}

bool localeIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (equalsIgnoringCase(codeset, "UTF-8") || equalsIgnoringCase(codeset, "UTF8"));
}

SjisToUtf8::SjisToUtf8() : cd_(iconv_open("UTF-8", "CP932")) {}

SjisToUtf8::~SjisToUtf8() {
  if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
}

std::string SjisToUtf8::convert(std::string_view sjis) {
  std::string result;
  if (cd_ == reinterpret_cast<iconv_t>(-1)) {
    // Without a converter, ASCII still shows and every other byte is marked.
    for (char c : sjis) {
      if (static_cast<unsigned char>(c) < 0x80) {
        result += c;
      } else {
        result += kReplacementCharacter;
      }
    }
    return result;
  }
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  std::vector<char> input(sjis.begin(), sjis.end());
  char* in = input.data();
  std::size_t inLeft = input.size();
  std::vector<char> buffer(sjis.size() * 3 + 16);
  while (inLeft > 0) {
    char* out = buffer.data();
    std::size_t outLeft = buffer.size();
    const std::size_t rc = iconv(cd_, &in, &inLeft, &out, &outLeft);
    result.append(buffer.data(), buffer.size() - outLeft);
    if (rc != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (a lead byte at the end): mark this one byte and go on
    // after it, so that a following valid character still shows.
    result += kReplacementCharacter;
    ++in;
    --inLeft;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  }
  return result;
}

Console::Console(ConsoleEncoding encoding, int outFd, int errFd)
    : encoding_(encoding), outFd_(outFd), errFd_(errFd) {}

Console::~Console() { showCursor(); }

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
  const std::string line = encode(sjis) + '\n';
  if (!writeAll(outFd_, line)) raiseErrno(errno, "console output");
}

void Console::failure(std::string_view sjis, bool bell) {
  std::string line = bell ? "\a" : "";
  line += encode(sjis);
  line += '\n';
  writeAll(errFd_, line);
}

void Console::hideCursor() {
  if (cursorHidden_ || isatty(outFd_) != 1) return;
  if (writeAll(outFd_, kHideCursor)) cursorHidden_ = true;
}

void Console::showCursor() {
  if (!cursorHidden_) return;
  cursorHidden_ = false;
  writeAll(outFd_, kShowCursor);
}

}  // namespace kvt

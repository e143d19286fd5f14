#include "driver/console.h"

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// A failed progress line: standard output, which the command line names "-".
[[noreturn]] void raiseConsoleError(int err) { raiseFileErrno(err, "-", "console output"); }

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
  convert(sjis, [&](std::string_view piece) { result.append(piece); });
  return result;
}

void SjisToUtf8::convert(std::string_view sjis,
                         const std::function<void(std::string_view)>& write) {
  if (cd_ == reinterpret_cast<iconv_t>(-1)) {
    // Without a converter, ASCII still shows and every other byte is marked.
    std::string piece;
    for (std::size_t at = 0; at < sjis.size(); ++at) {
      if (static_cast<unsigned char>(sjis[at]) < 0x80) {
        piece += sjis[at];
      } else {
        piece += kReplacementCharacter;
      }
      if (piece.size() >= kPieceBytes || at + 1 == sjis.size()) {
        write(piece);
        piece.clear();
      }
    }
    return;
  }
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  // The input goes to iconv a piece at a time (it wants a mutable pointer); a
  // character cut at the end of a piece is carried into the next one, so that
  // only an incomplete character at the very end counts as one.
  char input[kPieceBytes + 1];
  char output[3 * (kPieceBytes + 1) + 16];
  std::size_t carried = 0;
  for (std::size_t next = 0; next < sjis.size();) {
    const std::size_t take = std::min(kPieceBytes, sjis.size() - next);
    std::copy_n(sjis.data() + next, take, input + carried);
    next += take;
    const bool last = next == sjis.size();
    char* in = input;
    std::size_t inLeft = carried + take;
    carried = 0;
    while (inLeft > 0) {
      char* out = output;
      std::size_t outLeft = sizeof output;
      const std::size_t rc = iconv(cd_, &in, &inLeft, &out, &outLeft);
      if (outLeft < sizeof output) write(std::string_view(output, sizeof output - outLeft));
      if (rc != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) continue;
      if (errno == EINVAL && !last) {
        // The start of a character whose rest is in the next piece.
        std::copy_n(in, inLeft, input);
        carried = inLeft;
        break;
      }
      // EILSEQ or EINVAL (a lead byte at the end): mark this one byte and go on
      // after it, so that a following valid character still shows.
      write(kReplacementCharacter);
      ++in;
      --inLeft;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
  }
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

void Console::failure(std::string_view sjis, bool bell) {
  std::string line = bell ? "\a" : "";
  line += encode(sjis);
  line += '\n';
  writeAll(errFd_, line);
}

void Console::failureDetail(std::string_view name, std::string_view sjisCause, int err) {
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

void Console::messagesToStandardError() {
  showCursor();
  outFd_ = errFd_;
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

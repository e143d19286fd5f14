// SPDX-License-Identifier: GPL-3.0-or-later
#include "hlb/hlb_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "hlb/hlb_messages.h"
#include "hlb/hlb_readers.h"
#include "text/fd_io.h"
#include "text/sjis_to_utf8.h"

namespace kvt {

namespace {

char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

// The messages are Shift-JIS: shown as they are on a Shift-JIS console, else
// as UTF-8, with a replacement character for each byte that does not convert.
// File names and the system's texts are never converted: they are written as
// the user's own bytes and in the locale's encoding already.
std::string forConsole(std::string_view sjis) {
  if (localeIsShiftJis()) return std::string(sjis);
  return SjisToUtf8().convert(sjis);
}

void showUsage(std::ostream& out) {
  for (std::string_view line : {hlb::kUsageLine, hlb::kUsageWhat, hlb::kUsageT, hlb::kUsageP}) {
    out << forConsole(line) << "\n";
  }
}

bool readWholeFile(const std::string& name, std::string& data, int& err) {
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return false;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      close(fd);
      return false;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return true;
}

// Writes `bytes` to a temporary file beside `name` and renames it to `name`, so
// that a failure never leaves a partial output file.
bool writeFileAtomically(const std::string& name, const std::string& bytes, int& err) {
  std::string temp = name + ".hlb-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    err = errno;
    return false;
  }
  const mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, 0666 & ~mask) == 0;
  if (ok) ok = writeAll(fd, bytes);
  if (!ok) err = errno;
  if (close(fd) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (ok && rename(temp.c_str(), name.c_str()) != 0) {
    err = errno;
    ok = false;
  }
  if (!ok) unlink(temp.c_str());
  return ok;
}

// True for an option group such as "/T", "-p" or "/T/P"; sets the options.
bool parseOptionGroup(std::string_view token, bool& textOutput, hlb::Options& options) {
  if (token.size() < 2 || token.size() % 2 != 0) return false;
  bool text = textOutput;
  bool drop = options.dropPageNumberLines;
  for (std::size_t k = 0; k < token.size(); k += 2) {
    if (token[k] != '/' && token[k] != '-') return false;
    const char letter = asciiUpper(token[k + 1]);
    if (letter == 'T') {
      text = true;
    } else if (letter == 'P') {
      drop = true;
    } else {
      return false;
    }
  }
  textOutput = text;
  options.dropPageNumberLines = drop;
  return true;
}

}  // namespace

int runHlb(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");
  // The system's texts of the causes of failures, in the user's language.
  std::setlocale(LC_MESSAGES, "");
  std::vector<std::string> files;
  bool textOutput = false;
  hlb::Options options;
  for (int k = 1; k < argc; ++k) {
    const std::string_view token = argv[k];
    if (token == "--help" || token == "-h" || token == "/?") {
      showUsage(std::cout);
      return 0;
    }
    if (parseOptionGroup(token, textOutput, options)) continue;
    files.emplace_back(token);
  }
  if (files.size() != 2) {
    showUsage(std::cerr);
    return 2;
  }
  const std::string& inputName = files[0];
  const std::string& outputName = files[1];

  std::string data;
  int err = 0;
  if (!readWholeFile(inputName, data, err)) {
    std::cerr << "hlb: " << inputName << ": " << forConsole(hlb::kMsgCannotRead)
              << std::strerror(err) << "\n";
    return 1;
  }
  const hlb::Layout layout = hlb::detectLayout(data, inputName);
  const hlb::Conversion conversion = hlb::convertBraille(data, layout, options);
  if (!conversion.summary.empty()) {
    std::cerr << "hlb: " << inputName << ": " << forConsole(conversion.summary) << "\n";
  }
  for (const std::string& warning : conversion.warnings) {
    std::cerr << "hlb: " << inputName << ": " << forConsole(hlb::kMsgWarning)
              << forConsole(warning) << "\n";
  }
  if (!conversion.error.empty()) {
    std::cerr << "hlb: " << inputName << ": "
              << forConsole(conversion.error + std::string(hlb::kMsgNothingWritten)) << "\n";
    return 1;
  }
  if (!writeFileAtomically(outputName, hlb::formatOutput(conversion.lines, textOutput), err)) {
    std::cerr << "hlb: " << outputName << ": " << forConsole(hlb::kMsgCannotWrite)
              << std::strerror(err) << "\n";
    return 1;
  }
  std::cout << "hlb: " << inputName << ": " << outputName
            << forConsole(hlb::fillIn(hlb::kMsgLinesWritten,
                                      {std::to_string(conversion.lines.size())}))
            << "\n";
  return 0;
}

}  // namespace kvt

/*
 * Converts a Braille file to NABCC lines and writes them as plain text or behind a blank BSE
 * header. runHlb loads the whole input, detectLayout picks a reader from the signature or the
 * extension, and convertBraille lets that reader fill one Conversion with lines, warnings, a
 * summary or an error. formatOutput turns the lines into bytes and writeFileAtomically puts them
 * in place. An error stops the run before anything is written, while warnings only go to stderr.
 */
#include "input/hlb_convert.h"

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "input/hlb_readers.h"

namespace kvt {

namespace hlb {

namespace {

// NABCC characters indexed by their dot bits (bit 0 = dot 1 ... bit 5 = dot 6).
constexpr std::string_view kCellsByDots =
    " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";
// Six dots give 64 patterns; a character lost from the table would shift each later cell to the
// wrong dots.
static_assert(kCellsByDots.size() == 64);

// How many skipped runs one warning lists before it only counts the rest.
constexpr std::size_t kListedRuns = 20;

char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

// Only the last dot of the base name counts: "dir.x/book.bse" gives ".BSE", while "dir.x/book" and
// a name starting with its only dot, such as ".bse", give the empty string.
std::string upperExtensionOf(std::string_view fileName) {
  const std::size_t dirEnd = fileName.find_last_of("/\\:");
  const std::string_view base =
      dirEnd == std::string_view::npos ? fileName : fileName.substr(dirEnd + 1);
  const std::size_t dot = base.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string extension(base.substr(dot));
  for (char& c : extension) c = asciiUpper(c);
  return extension;
}

}  // namespace

// Merges a run with the previous one when it starts right where that ended, so add(10, 1) and
// add(11, 2) become one run of 3 bytes at 10. Only the last run is compared, so callers should
// report offsets in ascending order.
void SkippedBytes::add(std::size_t offset, std::size_t count) {
  if (count == 0) return;
  total_ += count;
  if (!runs_.empty() && runs_.back().first + runs_.back().second == offset) {
    runs_.back().second += count;
  } else {
    runs_.emplace_back(offset, count);
  }
}

std::string SkippedBytes::describe(std::string_view layoutName) const {
  std::string text = "skipped " + std::to_string(total_) + (total_ == 1 ? " byte" : " bytes") +
                     " that the " + std::string(layoutName) + " layout does not explain, at ";
  text += runs_.size() == 1 && runs_[0].second == 1 ? "offset " : "offsets ";
  for (std::size_t k = 0; k < runs_.size() && k < kListedRuns; ++k) {
    if (k > 0) text += ", ";
    text += std::to_string(runs_[k].first);
    // The printed end is inclusive: a run of 3 bytes at 10 reads "10-12".
    if (runs_[k].second > 1) text += "-" + std::to_string(runs_[k].first + runs_[k].second - 1);
  }
  if (runs_.size() > kListedRuns) {
    text += " and " + std::to_string(runs_.size() - kListedRuns) + " more places";
  }
  return text;
}

// `dots` must be below 64, as the index is not checked. Dots 1 and 2 are bits 0 and 1, so index 3
// gives 'B'.
char cellFromDots(unsigned dots) { return kCellsByDots[dots]; }

Layout detectLayout(std::string_view data, std::string_view fileName) {
  // The signature outranks the name, so a BET file is recognised under any extension.
  if (data.starts_with(kBetSignature)) return Layout::Bet;
  const std::string extension = upperExtensionOf(fileName);
  if (extension == ".BES" || extension == ".BET") return Layout::Bet;
  if (extension == ".BSE") return Layout::Bse;
  return Layout::Text;
}

Conversion convertBraille(std::string_view data, Layout layout, const Options& options) {
  Conversion conversion;
  switch (layout) {
    case Layout::Text:
      // Without a SkippedBytes the text reader stops with an error at the first character that is
      // no cell; readBseFile passes one and gets warnings instead.
      readBrailleText(data, 0, nullptr, conversion);
      break;
    case Layout::Bet:
      readBetFile(data, options, conversion);
      break;
    case Layout::Bse:
      readBseFile(data, conversion);
      break;
  }
  // A reader's own error is kept. This also catches a BSE file shorter than its header, for which
  // the reader only warns.
  if (conversion.error.empty() && conversion.linesRead == 0) {
    conversion.error = "no Braille line could be read";
  }
  return conversion;
}

std::string formatOutput(const std::vector<std::string>& lines, bool textOutput) {
  std::string out;
  // Our BSE header leaves every field blank: hlb reads none of them back.
  if (!textOutput) out.assign(kBseHeaderSize, ' ');
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace hlb

namespace {

constexpr const char* kUsage =
    "usage: hlb INPUT OUTPUT [/T] [/P]\n"
    "  Converts a Braille file (NABCC/BRF text, Unicode Braille in UTF-8, BES/BET, BSE)\n"
    "  /T  write NABCC text (without it: a BSE file of the same lines)\n"
    "  /P  drop the page-number line (the first line of each page) of BES/BET files\n";

// Header texts are Shift-JIS; shown as they are on a Shift-JIS console, else as
// UTF-8, with a replacement character for each byte that does not convert.
std::string forConsole(const std::string& sjis) {
  // Depends on the setlocale call in runHlb; before it, the "C" locale's character set would be
  // reported.
  const std::string codeset = nl_langinfo(CODESET);
  if (codeset == "SHIFT_JIS" || codeset == "SJIS" || codeset == "CP932" ||
      codeset == "WINDOWS-31J") {
    return sjis;
  }
  iconv_t cd = iconv_open("UTF-8", "CP932");
  std::string out;
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Without a converter only ASCII survives, and each other byte becomes its own "?".
    for (char c : sjis) out += (static_cast<unsigned char>(c) < 0x80) ? std::string(1, c) : "?";
    return out;
  }
  std::string input = sjis;
  char* in = input.data();
  std::size_t inLeft = input.size();
  while (inLeft > 0) {
    char buffer[256];
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    // E2BIG only means that the buffer is full: iconv has advanced `in` and `inLeft`, so the next
    // pass goes on from there. Any other failure skips one byte, which also ends the loop on a
    // character cut off at the end.
    if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += "\xEF\xBF\xBD";  // U+FFFD for the byte that does not convert
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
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
      // Saved before close, which may change errno.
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
  // The mask can only be read by setting it, so it is put back at once. mkstemp makes the file
  // private to its owner; with a mask of 022 the fchmod gives the usual 0644.
  const mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, 0666 & ~mask) == 0;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (!ok) err = errno;
  // A delayed write error may surface only at close, so it counts as a failure, but it does not
  // replace an earlier one.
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
  // Works on copies so that a rejected token changes nothing: "/T/X" fails at X and leaves
  // textOutput as it was.
  bool text = textOutput;
  bool drop = options.dropPageNumberLines;
  for (std::size_t k = 0; k < token.size(); k += 2) {
    if (token[k] != '/' && token[k] != '-') return false;
    const char letter = hlb::asciiUpper(token[k + 1]);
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
  std::vector<std::string> files;
  bool textOutput = false;
  hlb::Options options;
  for (int k = 1; k < argc; ++k) {
    const std::string_view token = argv[k];
    if (token == "--help" || token == "-h" || token == "/?") {
      std::cout << kUsage;
      return 0;
    }
    // A token that is no option group counts as a file name, so a path such as "/tmp/a" passes,
    // and an unknown option usually ends in the usage text through the count below.
    if (parseOptionGroup(token, textOutput, options)) continue;
    files.emplace_back(token);
  }
  if (files.size() != 2) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string& inputName = files[0];
  const std::string& outputName = files[1];

  std::string data;
  int err = 0;
  if (!readWholeFile(inputName, data, err)) {
    std::cerr << "hlb: " << inputName << ": cannot read the file: " << std::strerror(err) << "\n";
    return 1;
  }
  const hlb::Layout layout = hlb::detectLayout(data, inputName);
  const hlb::Conversion conversion = hlb::convertBraille(data, layout, options);
  if (!conversion.summary.empty()) {
    std::cerr << "hlb: " << inputName << ": " << forConsole(conversion.summary) << "\n";
  }
  for (const std::string& warning : conversion.warnings) {
    std::cerr << "hlb: " << inputName << ": warning: " << warning << "\n";
  }
  // Must return before the write: prepareInput ignores the exit status and takes an existing
  // output file as success.
  if (!conversion.error.empty()) {
    std::cerr << "hlb: " << inputName << ": " << conversion.error
              << "; no output written (hlb reads NABCC/BRF text, Unicode Braille in UTF-8, "
                 "BES/BET and BSE files)\n";
    return 1;
  }
  if (!writeFileAtomically(outputName, hlb::formatOutput(conversion.lines, textOutput), err)) {
    std::cerr << "hlb: " << outputName << ": cannot write the file: " << std::strerror(err) << "\n";
    return 1;
  }
  std::cout << "hlb: " << inputName << ": " << conversion.lines.size() << " lines written to "
            << outputName << "\n";
  return 0;
}

}  // namespace kvt

// SPDX-License-Identifier: GPL-3.0-or-later
// The translation cases of tests/cases/*.cases (the format is in
// tests/cases/README.md): each case's Braille lines, translated in order with
// its switches, give its print lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "e2e_support.h"
#include "hlb/hlb_test_fixtures.h"
#include "kvt/kvt.h"
#include "text/sjis_to_utf8.h"
#include "translate/braille_translator.h"
#include "translate/code_tables.h"
#include "unit_support.h"

namespace kvt {
namespace {

namespace fs = std::filesystem;

// Where a case stands, for messages.
struct Place {
  std::string file;
  // Counts from 1, since readCases raises it before it looks at a line. A case keeps the number of
  // its first Braille line.
  int line = 0;
  std::string group;
};

std::string where(const Place& place) {
  return place.file + ":" + std::to_string(place.line) + " [" + place.group + "]";
}

struct Switches {
  bool cellsOnly = false;  // stage=cells: the cell-by-cell walk alone
  Options options;
};

// Each Braille line pairs with the print line of the same index. readCases lets a case through
// only when both lists have the same length, and the test indexes `print` relying on that.
struct Case {
  Place place;
  Switches switches;
  std::vector<std::string> braille;  // Shift-JIS or NABCC bytes
  std::vector<std::string> print;    // Shift-JIS bytes
};

// Thrown with the bare reason by the parsing helpers, which don't know where they are. readCases
// catches it and throws it again with file and line in front.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The value 0 to 15 of a hexadecimal digit in either case, or -1 for another character, which
// escape() tests before it computes with the result.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One escape's bytes: a name, or bytes in hexadecimal separated by spaces.
std::string escape(std::string_view inside) {
  if (inside == "space") return " ";
  if (inside == "tab") return "\t";
  if (inside == "marker") return "\xFC\xFC";
  if (inside == "lbrace") return "{";
  std::string bytes;
  std::istringstream words{std::string(inside)};
  std::string word;
  while (words >> word) {
    if (word.size() != 2 || hexDigit(word[0]) < 0 || hexDigit(word[1]) < 0) {
      throw FormatError("unknown escape {" + std::string(inside) + "}");
    }
    // For {82 A0} the first word gives 8 * 16 + 2 = 0x82 and the second 0xA0, so two bytes are
    // appended.
    bytes += static_cast<char>(hexDigit(word[0]) * 16 + hexDigit(word[1]));
  }
  // Reached with nothing collected for {} and for braces holding only white space, as the loop
  // then finds no word.
  if (bytes.empty()) throw FormatError("empty escape {}");
  return bytes;
}

// A line's text as the converter's bytes: UTF-8 text in CP932, Unicode Braille
// (U+2800-U+283F) as NABCC cells, escapes as their bytes.
std::string decode(std::string_view text) {
  std::string bytes;
  // Gathered rather than converted byte by byte, because a UTF-8 character may take several bytes
  // and the conversion needs them together. It must be flushed before other bytes are appended, or
  // the output would change order.
  std::string run;  // UTF-8 text waiting for its conversion
  auto flush = [&] {
    if (!run.empty()) bytes += test::sjis(run);
    run.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '{') {
      // The first } ends the escape, so escapes don't nest. A } outside an escape is ordinary
      // text.
      const std::size_t close = text.find('}', i);
      if (close == std::string_view::npos) throw FormatError("unclosed {");
      flush();
      bytes += escape(text.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (c == 0xE2 && i + 2 < text.size() &&
               (static_cast<unsigned char>(text[i + 1]) & 0xFC) == 0xA0) {
      // U+2800 + dots is E2 A0..A3 xx; only the six-dot cells are NABCC.
      const unsigned dots = ((static_cast<unsigned char>(text[i + 1]) & 0x03) << 6) |
                            (static_cast<unsigned char>(text[i + 2]) & 0x3F);
      // U+2813 is E2 A0 93 and gives 0x13 = 19. U+2840 is E2 A1 80 and gives 1 << 6 = 64, the
      // first cell with a dot beyond the sixth.
      if (dots >= hlb::fixtures::kNabccByDots.size()) throw FormatError("an eight-dot cell");
      flush();
      bytes += hlb::fixtures::kNabccByDots[dots];
      i += 3;
    } else {
      // Also takes other characters that begin with E2, such as U+2026 (E2 80 A6). Going on by
      // single bytes is sound: UTF-8 continuation bytes are 80 to BF, so none looks like { or E2.
      run += static_cast<char>(c);
      ++i;
    }
  }
  flush();
  return bytes;
}

// Starts from the defaults on each call, so a `with` line replaces the switches before it instead
// of adding to them. Where two words set the same option, the later one wins.
Switches parseSwitches(std::string_view words) {
  Switches s;
  s.options.output = Options::Output::HiraganaText;
  std::istringstream in{std::string(words)};
  std::string word;
  while (in >> word) {
    const std::size_t eq = word.find('=');
    const std::string name = word.substr(0, eq);
    // A word without = is all name and has an empty value, so it matches none of the name and
    // value pairs below.
    const std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
    if (word == "stage=cells") {
      s.cellsOnly = true;
    } else if (word == "stage=line") {
      s.cellsOnly = false;
    } else if (word == "direct") {
      s.options.directConversion = true;
    } else if (word == "cut-spaces") {
      s.options.cutSpaces = true;
    } else if (name == "input" && value == "nabcc") {
      s.options.input = Options::Input::Nabcc;
    } else if (name == "input" && value == "pre-converted") {
      s.options.input = Options::Input::PreConverted;
    } else if (name == "input" && value == "kana") {
      s.options.input = Options::Input::Kana;
    } else if (name == "input" && value == "print") {
      s.options.input = Options::Input::Print;
    } else if (name == "output" && value == "hiragana") {
      s.options.output = Options::Output::HiraganaText;
    } else if (name == "output" && value == "half-katakana") {
      s.options.output = Options::Output::HalfKatakana;
    } else if (name == "output" && value == "batch-input") {
      s.options.output = Options::Output::Ichitaro;
    } else if (name == "half-width" && value == "none") {
      s.options.halfWidth = Options::HalfWidth::None;
    } else if (name == "half-width" && value == "digits") {
      s.options.halfWidth = Options::HalfWidth::DigitsOnly;
    } else if (name == "half-width" && value == "alphanumerics") {
      s.options.halfWidth = Options::HalfWidth::AlphanumericsAndSymbols;
    } else {
      throw FormatError("unknown switch " + word);
    }
  }
  return s;
}

// Works as a small state machine: `open` holds the case being collected, and a `group` or `with`
// line, a `braille` line after a print line, or the end of the file closes it. Two `braille` lines
// followed by two `print` lines make one case of two lines.
std::vector<Case> readCases(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::vector<Case> cases;
  Place place{path.filename().string(), 0, "(no group)"};
  Switches switches = parseSwitches("");
  std::optional<Case> open;
  // Runs when a later line ends the case, so a wrong count is reported at that line, not where the
  // case begins.
  auto close = [&] {
    if (!open) return;
    if (open->print.size() != open->braille.size()) {
      throw FormatError("a case needs as many print lines as Braille lines");
    }
    cases.push_back(std::move(*open));
    // Moving the case out leaves the optional engaged, so it has to be emptied for the next
    // `braille` line to start a new case.
    open.reset();
  };
  std::string line;
  try {
    while (std::getline(in, line)) {
      ++place.line;
      // The file is read in binary, so a CR LF ending leaves its CR here. It goes before the white
      // space check, which looks at the last character.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
        throw FormatError("white space at the end of a line: write it {space} or {tab}");
      }
      // Blank lines and comments don't end a case. A # counts as a comment only in the first
      // column.
      if (line.empty() || line[0] == '#') continue;
      const std::size_t space = line.find(' ');
      const std::string keyword = line.substr(0, space);
      // A keyword alone gives empty text, which is how an empty Braille or print line is written,
      // since a trailing space is refused above.
      const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
      if (keyword == "group") {
        close();
        place.group = rest;
        // Switches last until the next `with` or `group`, so a new group doesn't inherit those of
        // the one before.
        switches = parseSwitches("");
      } else if (keyword == "with") {
        close();
        switches = parseSwitches(rest);
      } else if (keyword == "braille") {
        // Print lines already present mean the previous case is complete. The new one keeps the
        // current switches without another `with`.
        if (open && !open->print.empty()) close();
        if (!open) open = Case{place, switches, {}, {}};
        open->braille.push_back(decode(rest));
      } else if (keyword == "print") {
        if (!open) throw FormatError("print without a Braille line before it");
        open->print.push_back(decode(rest));
      } else {
        throw FormatError("unknown line: " + line);
      }
    }
    // Inside the try block, so that a last case with a wrong count is also reported with its
    // place.
    close();
  } catch (const FormatError& e) {
    throw FormatError(place.file + ":" + std::to_string(place.line) + ": " + e.what());
  }
  return cases;
}

// Bytes for a failure message: Shift-JIS as UTF-8 where it can be read, with
// the bytes in hexadecimal too.
std::string shown(const std::string& sjis) {
  std::string hex;
  // Unsigned, because a negative char shifted right would give an index outside the digits. The
  // byte 0x82 becomes "82 ".
  for (unsigned char c : sjis) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
    hex += ' ';
  }
  SjisToUtf8 toUtf8;
  return "\"" + toUtf8.convert(sjis) + "\" (" + hex + ")";
}

TEST(TranslationCases, EveryCaseGivesItsPrint) {
  const fs::path dir = test::sourcePath("tests/cases");
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".cases") files.push_back(entry.path());
  }
  // Directory iteration has no set order; sorting keeps the order of failures the same from run to
  // run.
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty()) << "no case files in " << dir;
  std::size_t checked = 0;
  for (const fs::path& file : files) {
    std::vector<Case> cases;
    try {
      cases = readCases(file);
    } catch (const std::exception& e) {
      // A malformed file fails the test and none of its cases run, but the remaining files are
      // still checked.
      ADD_FAILURE() << e.what();
      continue;
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(where(c.place));
      const bool halfWidth = c.switches.options.output == Options::Output::HalfKatakana;
      bool carry = false;
      // Made anew for each case, so no state passes between cases, while the lines of one case go
      // through the same converter in order.
      Converter converter(c.switches.options, Tables());
      for (std::size_t i = 0; i < c.braille.size(); ++i) {
        const std::string got =
            c.switches.cellsOnly
                ? translateBrailleLine(c.braille[i], carry, halfWidth ? "" : kGreekCellOrder)
                : converter.translateLine(c.braille[i]);
        // The hexadecimal part makes these strings equal only when the bytes are, even if two byte
        // strings should read as the same text.
        EXPECT_EQ(shown(got), shown(c.print[i])) << "Braille: " << c.braille[i];
        ++checked;
      }
    }
  }
  // Files without a single case would otherwise let the test pass with nothing compared.
  EXPECT_GT(checked, 0u);
}

}  // namespace
}  // namespace kvt

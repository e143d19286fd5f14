// SPDX-License-Identifier: GPL-3.0-or-later
#include "corpus.h"

#include <algorithm>

namespace kvt::bench {
namespace {

constexpr std::size_t kPageWidth = 32;  // cells in a Braille page line

// Kana cells by row (a, ka, sa, ta, na, ha, ma, ya, ra, wa): the cells that
// spell a kana alone. The voiced rows are those that take the dot-5 prefix.
constexpr std::string_view kPlainKana = "ABCFI*<%$[:\\?]WORNQTKLMPSUVX&!Z(Y=)/+>EHDGJ'";
constexpr std::string_view kVoicedRows = "*<%$[:\\?]WORNQTUVX&!";
constexpr std::string_view kHaRow = "UVX&!";
// Kana that each contraction prefix combines with (dot 4, dots 45, dots 46, dots 26).
constexpr std::string_view kContracted = "*%[:?WONTKMSUX!ZY)EDJ";
constexpr std::string_view kVoicedContracted = "*%[:?WONTUX!";
constexpr std::string_view kSemiVoicedContracted = "UX!";
constexpr std::string_view kSpecial = "BFI*<$[ORNQTUV&!";
// Particles written after a word: は (ﾜ), へ (ｴ), を, の, に, と, も, が, で.
constexpr std::string_view kParticles[] = {"'", "F", "9", "S", "L", "T", ")", "\"*", "\"Q"};
constexpr std::string_view kDigits = "ABCDEFGHIJ";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

Shape makeShape(std::string name, std::string description, std::string switches,
                std::string baseline) {
  Shape shape;
  shape.name = std::move(name);
  shape.description = std::move(description);
  shape.switches = std::move(switches);
  shape.baseline = std::move(baseline);
  return shape;
}

void appendLine(std::string& out, std::string_view line) {
  out.append(line);
  out.append("\r\n");
}

}  // namespace

std::uint32_t BrailleTextGenerator::below(std::uint32_t n) {
  // Rejection keeps the draw uniform and independent of the library.
  const std::uint32_t limit = 0xFFFFFFFFu - 0xFFFFFFFFu % n;
  std::uint32_t x;
  do {
    x = static_cast<std::uint32_t>(rng_());
  } while (x >= limit);
  return x % n;
}

void BrailleTextGenerator::appendSyllable(std::string& out) {
  const std::uint32_t r = below(100);
  if (r < 72) {
    out += pick(kPlainKana);
  } else if (r < 82) {
    out += '"';
    out += pick(kVoicedRows);
  } else if (r < 84) {
    out += ',';
    out += pick(kHaRow);
  } else if (r < 91) {
    out += '@';
    out += pick(kContracted);
  } else if (r < 94) {
    out += '^';
    out += pick(kVoicedContracted);
  } else if (r < 95) {
    out += '.';
    out += pick(kSemiVoicedContracted);
  } else if (r < 97) {
    out += '5';
    out += pick(kSpecial);
  } else {
    out += '0';  // ん
  }
}

std::string BrailleTextGenerator::kanaWord() {
  std::string word;
  const std::uint32_t syllables = 1 + below(4);
  for (std::uint32_t s = 0; s < syllables; ++s) {
    appendSyllable(word);
    if (s + 1 < syllables && chance(4)) {
      word += '1';  // sokuon before the next syllable
    } else if (chance(10)) {
      word += '3';  // long vowel
    }
  }
  if (chance(35)) word += kParticles[below(std::size(kParticles))];
  return word;
}

std::string BrailleTextGenerator::numberToken() {
  std::string number = "#";
  const std::uint32_t digits = 1 + below(4);
  for (std::uint32_t d = 0; d < digits; ++d) number += pick(kDigits);
  const std::uint32_t r = below(100);
  if (r < 10) {
    number += '1';  // decimal point
    number += pick(kDigits);
  } else if (r < 18) {
    number += '\'';  // digit-group comma
    for (int d = 0; d < 3; ++d) number += pick(kDigits);
  } else if (r < 21) {
    number += "--#";  // a range, 1～3
    number += pick(kDigits);
  } else if (r < 23) {
    number += ";D,C";  // degrees Celsius
  }
  if (chance(50)) {
    // A counter word; one that begins with a digit-like cell takes the connector.
    std::string counter = kanaWord();
    if (kDigits.find(counter[0]) != std::string_view::npos || counter[0] == '1' ||
        counter[0] == '\'') {
      number += '-';
    }
    number += counter;
  }
  return number;
}

std::string BrailleTextGenerator::latinToken() {
  std::string latin = ";";
  if (chance(30)) latin += ',';  // capital
  const std::uint32_t letters = 2 + below(7);
  for (std::uint32_t l = 0; l < letters; ++l) latin += pick(kLetters);
  return latin;
}

std::string BrailleTextGenerator::bodyText(std::size_t cells) {
  std::string text;
  while (text.size() < cells) {
    if (!text.empty() && text.back() != ' ') text += ' ';
    const std::uint32_t r = below(100);
    if (r < 74) {
      text += kanaWord();
    } else if (r < 82) {
      text += numberToken();
    } else if (r < 87) {
      text += latinToken();
    } else if (r < 90) {
      text += '7' + kanaWord() + '7';  // parentheses
    } else if (r < 93) {
      text += '-' + kanaWord() + '-';  // corner brackets
    } else if (r < 96) {
      text += kanaWord() + "; ";  // comma: the space follows
    } else if (r < 99) {
      text += kanaWord() + (chance(80) ? "4 " : "5 ");  // full stop or question, two spaces
    } else {
      text += chance(50) ? "99" : "33";  // a note mark or a dash between spaces
    }
  }
  return text;
}

std::string BrailleTextGenerator::documentLine() {
  if (!queued_.empty()) {
    std::string line = std::move(queued_);
    queued_.clear();
    return line;
  }
  std::string line;
  std::size_t width = kPageWidth;
  const std::uint32_t r = below(100);
  if (r < 5) return line;  // blank line
  if (r < 9) {
    // A heading, indented 4 or 6; one in four runs on to a line indented 2 more.
    const std::size_t indent = chance(50) ? 4 : 6;
    line.assign(indent, ' ');
    line += bodyText(8 + below(10));
    if (chance(25)) queued_ = std::string(indent + 2, ' ') + bodyText(6 + below(10));
    return line;
  }
  if (r < 22) {
    line = "  ";  // paragraph start
    width -= 2;
  }
  // Words are not split across lines: stop before the word that would overflow.
  std::string text = bodyText(width);
  if (text.size() > width) {
    const std::size_t cut = text.rfind(' ', width);
    if (cut != std::string::npos && cut > 0) text.resize(cut);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  line += text;
  return line;
}

Shape realisticCorpus(std::size_t bytes, std::uint32_t seed) {
  Shape shape = makeShape("realistic", "realistic Japanese Braille lines", "", "");
  BrailleTextGenerator gen(seed);
  shape.content.reserve(bytes + 64);
  while (shape.content.size() < bytes) appendLine(shape.content, gen.documentLine());
  shape.longestLine = longestLogicalLine(shape.content);
  return shape;
}

std::vector<Shape> adversarialShapes(std::size_t bytes, std::size_t singleLineBytes,
                                     std::uint32_t seed) {
  std::vector<Shape> shapes;
  BrailleTextGenerator gen(seed + 1);

  {
    // Document lines joined by spaces: the whole file is one line.
    Shape s = makeShape("one-line", "one line of space-separated Braille lines", "-T", "-T");
    while (s.content.size() < singleLineBytes) {
      s.content += gen.documentLine();
      s.content += ' ';
    }
    s.content += "\r\n";
    shapes.push_back(std::move(s));
  }
  {
    // The same lines at the margin, joined by switch L into one paragraph.
    // Its own generator leaves the other shapes as they were.
    BrailleTextGenerator lines(seed + 2);
    Shape s = makeShape("paragraph", "one paragraph of margin lines joined by -L", "-LT", "-T");
    while (s.content.size() < singleLineBytes) {
      const std::string line = lines.documentLine();
      const std::size_t start = line.find_first_not_of(' ');
      if (start == std::string::npos) continue;
      appendLine(s.content, std::string_view(line).substr(start));
    }
    shapes.push_back(std::move(s));
  }
  {
    // A line of a million "--" (pair 1 everywhere). Two leading kana keep the
    // line from being a uniform line that prepareLine would empty.
    Shape s = makeShape("tilde-pairs", "lines of a million \"--\"", "-T", "-T");
    std::string line = "KA";
    for (int i = 0; i < 1000000; ++i) line += "--";
    while (s.content.size() < bytes) appendLine(s.content, line);
    shapes.push_back(std::move(s));
  }
  {
    // A line of a million "99 " (pair 12 everywhere; each one shortens the line).
    Shape s = makeShape("note-pairs", "lines of a million \"99 \"", "-T", "-T");
    std::string line;
    for (int i = 0; i < 1000000; ++i) line += "99 ";
    while (s.content.size() < bytes) appendLine(s.content, line);
    shapes.push_back(std::move(s));
  }
  {
    // A heading indented 6 and 200,000 lines indented 8: all joined into one.
    Shape s = makeShape("continuation", "200,000 indented continuation lines joined into one", "-T",
                        "-T");
    while (s.content.size() < bytes) {
      appendLine(s.content, "      " + gen.bodyText(12));
      for (int i = 0; i < 200000 && s.content.size() < bytes; ++i) {
        appendLine(s.content, "        " + gen.bodyText(20));
      }
      appendLine(s.content, "");
    }
    shapes.push_back(std::move(s));
  }
  {
    // 68 table pairs of two kana cells, each replaced by a kanji whose bytes
    // are all 0x88 or above, so no pattern is found inside a replacement.
    Shape s = makeShape("table-pairs", "KVT-B.TBL with 68 pairs that each fire often", "-T", "-T");
    std::vector<std::string> patterns;
    for (char first : std::string_view("KLMNOPQRST")) {
      for (char second : std::string_view("ABCDEFG")) {
        if (patterns.size() < 68) patterns.push_back({first, second});
      }
    }
    for (std::size_t i = 0; i < patterns.size(); ++i) {
      s.symbolTable += patterns[i] + "\r\n";
      s.symbolTable += std::string{'\x88', static_cast<char>(0x9F + i)} + "\r\n";
    }
    while (s.content.size() < bytes) {
      std::string line;
      while (line.size() < kPageWidth) {
        line += patterns[gen.below(static_cast<std::uint32_t>(patterns.size()))];
        if (gen.chance(25)) line += ' ';
      }
      appendLine(s.content, line);
    }
    shapes.push_back(std::move(s));
  }
  {
    // A kana file of one line: long-vowel marks and particle wa everywhere.
    Shape s =
        makeShape("kana-line", "kana file (Z), one line of long-vowel marks and wa-space repeats",
                  "-ZT", "-T");
    while (s.content.size() < singleLineBytes) s.content += gen.chance(50) ? "\xB0" : "\xDC ";
    s.content += "\r\n";
    shapes.push_back(std::move(s));
  }
  {
    // Hiragana next to the three katakana that hiragana output keeps (ヴ, ヵ,
    // ヶ): a new attribute run every two bytes of the batch-input text.
    Shape s =
        makeShape("alternating",
                  "kana file (Z), hiragana and katakana alternating, batch-input output", "-Z", "");
    while (s.content.size() < bytes) {
      std::string line;
      while (line.size() < 2 * kPageWidth) {
        line += '\x82';
        line += static_cast<char>(0x9F + gen.below(0xF1 - 0x9F + 1));  // ぁ to ん
        line += '\x83';
        line += static_cast<char>(0x94 + gen.below(3));  // ヴ, ヵ, ヶ
      }
      appendLine(s.content, line);
    }
    shapes.push_back(std::move(s));
  }
  for (Shape& s : shapes) {
    // Switch L makes the whole paragraph one line.
    s.longestLine = s.name == "paragraph" ? s.content.size() : longestLogicalLine(s.content);
  }
  return shapes;
}

std::vector<std::string> sampleLines(std::size_t count, std::size_t cells, std::uint32_t seed) {
  BrailleTextGenerator gen(seed);
  std::vector<std::string> lines;
  lines.reserve(count);
  for (std::size_t i = 0; i < count; ++i) lines.push_back(gen.bodyText(cells));
  return lines;
}

std::size_t longestLogicalLine(std::string_view content) {
  // Physical lines end at CR or LF; a CR LF pair ends one line.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '\r' || content[i] == '\n') {
      lines.push_back(content.substr(start, i - start));
      if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < content.size()) lines.push_back(content.substr(start));
  auto indent = [](std::string_view l) {
    std::size_t n = 0;
    while (n < l.size() && l[n] == ' ') ++n;
    return n;
  };
  std::size_t longest = 0;
  for (std::size_t i = 0; i < lines.size();) {
    std::size_t length = lines[i].size();
    const std::size_t first = indent(lines[i]);
    std::size_t next = i + 1;
    if (first >= 4 && first <= 12) {
      while (next < lines.size()) {
        const std::size_t d = indent(lines[next]) - first;
        if (indent(lines[next]) < first || (d != 2 && d != 4)) break;
        length += d / 2 + lines[next].size() - indent(lines[next]);
        ++next;
      }
    }
    longest = std::max(longest, length);
    i = next;
  }
  return longest;
}

}  // namespace kvt::bench

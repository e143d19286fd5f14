// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/line_cleanup.h"

#include <string>

#include "text/braille_cells.h"

namespace kvt {

SjisString clearRuledLine(std::string_view line) {
  return isRuledLine(line) ? SjisString() : SjisString(line);
}

bool isRuledLine(std::string_view line) {
  const std::string_view t = trimRightView(trimLeftView(line));
  if (t.size() <= 5) return false;
  const std::string_view inner = t.substr(1, t.size() - 2);
  if (inner.find_first_not_of(inner[0]) != std::string_view::npos) return false;
  // A run of kana letters, or one between letters, is text (ああああああ！, あ    い).
  return isRuleRun(static_cast<unsigned char>(t.front()), static_cast<unsigned char>(inner[0]),
                   static_cast<unsigned char>(t.back()));
}

SjisString foldNabccCase(std::string_view line) {
  SjisString out(line);
  foldNabccCaseInPlace(out);
  return out;
}

void foldNabccCaseInPlace(SjisString& line) {
  // Through a plain pointer: a store through line[i] might change the string's own
  // size and pointer as far as the compiler knows, so they would be read again per byte.
  if (countBytesFrom(line, 0x60) == 0) return;  // no lower-case cell, no double-byte character
  char* const bytes = line.data();
  const std::size_t size = line.size();
  for (std::size_t i = 0; i < size; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (isLeadByte(b)) {
      ++i;  // the trail byte stays (a lead byte at the end has none)
    } else if (b >= 0x60 && b <= 0x7F) {
      bytes[i] = static_cast<char>(b - 0x20);
    }
  }
}

void prepareLine(SjisString& inputLine, SpotNotes* notes) {
  const std::string_view trimmed = trimRightView(trimLeftView(inputLine));
  if (trimmed.empty()) {
    inputLine.clear();
    return;
  }
  // The two end characters take no part in the uniform and frame tests.
  std::string_view t = trimmed;
  if (t.size() > 3) t = t.substr(1, t.size() - 2);

  // A uniform line is a rule unless it is text: a run of kana letters, or a
  // run of blank cells between two words.
  if (t.size() > 3 && t.find_first_not_of(t[0]) == std::string_view::npos &&
      isRuleRun(static_cast<unsigned char>(trimmed.front()), static_cast<unsigned char>(t[0]),
                static_cast<unsigned char>(trimmed.back()))) {
    if (notes != nullptr) notes->push_back({SpotKind::RuledLineCleared, 0, inputLine.size()});
    inputLine.clear();
    return;
  }
  if (t.size() > 5 && t.find("[O") != std::string_view::npos &&
      t.find_first_not_of("[O ") == std::string_view::npos) {
    if (notes != nullptr) notes->push_back({SpotKind::RuledLineCleared, 0, inputLine.size()});
    inputLine.clear();
    return;
  }

  // Only the first run of five or more "3" cells (dots 2-5) is removed.
  const std::size_t p = inputLine.find("33333");
  if (p != SjisString::npos) {
    std::size_t end = inputLine.find_first_not_of('3', p);
    if (end == SjisString::npos) end = inputLine.size();
    if (notes != nullptr) notes->push_back({SpotKind::ThreeCellRunRemoved, p, end});
    inputLine.erase(p, end - p);
  }
}

}  // namespace kvt

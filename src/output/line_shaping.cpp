// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/line_shaping.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "output/character_class.h"

namespace kvt {
namespace {

constexpr int kTab = 0x09;
constexpr std::int64_t kLineEndBytes = 2;  // CR LF

}  // namespace

void shapeOutputLine(SjisString& outputLine, AttributeRunList& runList) {
  // One pass by byte cursor; a tab is one byte, so replacing it in place keeps
  // every other byte where it was. Neighbouring characters of one class are
  // counted here and go to the list as one run.
  // Through a plain pointer, as a store through the string's operator[] makes the
  // compiler read its size and pointer again.
  char* const bytes = outputLine.data();
  const std::string_view line(bytes, outputLine.size());
  int runClass = kNoClass;
  std::int64_t runBytes = 0;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t length = charLengthAt(line, at);
    int characterClassOfBytes = kUnmarkedClass;  // every single byte
    if (length == 1) {
      if (bytes[at] == kTab) bytes[at] = ' ';
    } else {
      characterClassOfBytes = characterClass(charCodeAt(line, at));
    }
    if (characterClassOfBytes != runClass) {
      runList.append(runClass, runBytes);
      runClass = characterClassOfBytes;
      runBytes = 0;
    }
    runBytes += static_cast<std::int64_t>(length);
    at += length;
  }
  runList.append(runClass, runBytes);
  runList.append(kUnmarkedClass, kLineEndBytes);
}

}  // namespace kvt

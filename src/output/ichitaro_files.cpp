// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/ichitaro_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "output/output_file.h"
#include "text/kvt_error.h"

namespace kvt {
namespace {

// The control template in compact form: the template length, the number of
// groups, then the groups. A group of count n > 0 is followed by n words that
// are appended in order; one of count n < 0 by one word appended -n times.
// Each word becomes 2 bytes, low byte first, two's complement.
// clang-format off
constexpr std::int16_t kControlTemplateData[] = {
    1796, 45,
    3, 12374, 11827, 12592,  // "V03.01"
    -4, 0,
    6, 2, 0, 1, 0, 2570, 1820,  // 32-bit 2 (the text length), 32-bit 1
    -2, 1,
    1, 999,
    -2, 200,
    6, 250, 300, 72, 30, 1, 0,
    -2, 1,
    -2, 0,
    2, 1024, 768,
    -114, 0,
    8, 8, 16, 24, 32, 40, 48, 56, 64,
    -24, 0,
    -2, 8,
    7, 16, 24, 32, 40, 48, 56, 64,
    -4, 0,
    1, 8,
    -12, -1,
    -3, 0,
    5, 500, 16, 89, 1, 49,
    -400, 0,
    1, -1,
    -127, 0,
    -4, -1,
    -4, 0,
    32, -8722, 30651, -8722, 30651, -17545, -4387, -17545, -4387, 28728, -15904, 1923, 7182,
    3612, -31993, -7999, 14448, 8721, -30652, 8721, -30652, 17544, 4386, 17544, 4386, 513,
    2052, 8208, -32704, 16512, 4128, 1032, 258,
    -4, -21846,
    -4, 255,
    -4, -30584,
    4, 255, 0, 255, 0,
    -4, -32640,
    1, 255,
    -3, 0,
    -4, 21930,
    -4, -171,
    5, -30465, -30584, -30465, -30584, -1,
    -3, -16192,
    1, -32513,
    -3, -32640,
    16, 17025, 6180, 9240, -32446, 204, 51, 204, 51, 4369, 17476, 4369, 17476, 170, 85, 170, 85,
    -4, 170,
    9, 136, 0, 34, 0, 136, 0, 136, 0, 128,
    -3, 0,
    41, 5128, 16674, 128, 0, 12465, 6915, -16168, -29428, 4224, 8194, 2049, 1088, 511, 257,
    4351, 4112, 7176, -16094, 384, 1026, -15421, 15555, 15420, -15556, 2048, 10772, 10837,
    2068, 170, 128, 136, 128, -32640, 15937, 2056, -7404, -1, -13108, -3856, -456, -820,
    -3, -1,
};
// clang-format on
static_assert(std::size(kControlTemplateData) == 223);

// Bytes the groups expand to, or -1 when the data does not hold exactly the
// announced number of groups.
constexpr long expandedLength() {
  const std::size_t size = std::size(kControlTemplateData);
  long bytes = 0;
  // The first two words hold the template length and the group count, so groups start at index 2.
  // From here on `at` points at the count word of the next group.
  std::size_t at = 2;
  for (int group = 0; group < kControlTemplateData[1]; ++group) {
    if (at >= size) return -1;
    const int count = kControlTemplateData[at];
    const std::size_t words = count > 0 ? static_cast<std::size_t>(count) : 1;
    // The last word of the group sits at index at + words, so at + 1 + words may equal size but
    // not pass it. A count of 0 is refused because the format gives it no meaning.
    if (count == 0 || at + 1 + words > size) return -1;
    // The first group, 3 with its three words, adds 6 bytes and moves `at` from 2 to 6; the next,
    // -4 with one word, adds 8 bytes and moves it to 8.
    bytes += 2L * (count > 0 ? count : -count);
    at += 1 + words;
  }
  // Words left over after the announced groups also give -1, so a group added to the data without
  // raising the group count stops the build.
  return at == size ? bytes : -1;
}
static_assert(kControlTemplateData[0] == kControlTemplateLength);
static_assert(expandedLength() == static_cast<long>(kControlTemplateLength),
              "the groups fill the template exactly, so nothing is cut");

// The detour through uint16_t gives the two's complement bits of a negative word: -8722 becomes
// 0xDDEE and is stored as EE DD.
void appendWord(std::string& out, std::int16_t word) {
  const auto bits = static_cast<std::uint16_t>(word);
  out.push_back(static_cast<char>(bits & 0xFF));
  out.push_back(static_cast<char>(bits >> 8));
}

}  // namespace

// Each round opens the file and looks at its size. After a delete the name is opened again and the
// size checked anew, so a file that reappears with more than 1 byte in between is deleted too.
OutputFile createSideFile(const std::string& name) {
  for (;;) {
    OutputFile file(name, OutputFile::Creation::KeepBytes);
    if (file.initialSize() <= 1) return file;
    file.close();
    if (::unlink(name.c_str()) != 0) raiseErrno(errno, "delete " + name);
  }
}

// Walks the groups as expandedLength() does, but without bounds checks: the static assertions on
// that function already prove that `at` stays inside the data.
std::string buildControlTemplate() {
  std::string controlTemplate;
  controlTemplate.reserve(kControlTemplateLength);
  std::size_t at = 2;
  for (int group = 0; group < kControlTemplateData[1]; ++group) {
    const int count = kControlTemplateData[at++];
    if (count > 0) {
      for (int i = 0; i < count; ++i) appendWord(controlTemplate, kControlTemplateData[at++]);
    } else {
      // A repeat group takes up two words of data whatever its count, so the word is read once,
      // before the loop.
      const std::int16_t word = kControlTemplateData[at++];
      for (int i = 0; i < -count; ++i) appendWord(controlTemplate, word);
    }
  }
  controlTemplate.resize(static_cast<std::size_t>(kControlTemplateData[0]));
  return controlTemplate;
}

std::string attributeFileName(const std::string& base) { return base + kAttributeFileExtension; }
std::string controlFileName(const std::string& base) { return base + kControlFileExtension; }

// The result is the value that writeControlFile() needs as its textLength, so the attribute file
// is written first.
std::int64_t writeAttributeFile(const std::string& base, const AttributeRunList& runList) {
  OutputFile file = createSideFile(attributeFileName(base));
  // Each piece goes straight to the file, so the records are never joined in memory.
  runList.readRecords([&](std::string_view records) { file.write(records); });
  // Closed explicitly, so that a failing close is reported before a length is returned.
  file.close();
  return runList.textLength();
}

std::string controlBlock(const std::string& controlTemplate, std::int64_t textLength) {
  if (controlTemplate.size() != kControlTemplateLength) {
    throw KvtError(Fault::IllegalFunctionCall, "control template of the wrong size");
  }
  // Works on a copy, so one template can serve several documents.
  std::string block = controlTemplate;
  const auto value = static_cast<std::uint64_t>(textLength);
  for (std::size_t i = 0; i < kControlTextLengthSize; ++i) {
    // Low byte first: a length of 811 (0x032B) is stored as 2B 03 00 00. The size check above
    // keeps these indexes inside the block.
    block[kControlTextLengthOffset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  return block;
}

void writeControlFile(const std::string& base, const std::string& controlTemplate,
                      std::int64_t textLength) {
  // Built before the file is opened, so a template of the wrong size throws while an existing
  // control file is still untouched.
  const std::string block = controlBlock(controlTemplate, textLength);
  OutputFile file = createSideFile(controlFileName(base));
  file.write(block);
  file.close();
}

}  // namespace kvt

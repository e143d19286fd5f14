// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/space_cut.h"

#include <gtest/gtest.h>

#include <string>

#include "translate/space_markers.h"
#include "unit_support.h"

namespace kvt {
namespace {

std::string sj(std::string_view utf8) { return test::sjis(utf8); }

const std::string kMarker(kSpaceMarker);

TEST(ApplySpaceCut, KeepsHalfOfEveryRun) {
  struct Row {
    OutputMode mode;
    std::string line;
    std::string expected;
  };
  // In the text outputs the 1st and 3rd space of a run of three go and the 2nd stays; a lone space
  // goes too, even at the line's end. The Ichitaro rows hold a run of three as markSpaces writes
  // it, marker, space, marker, since there only markers are removed and spaces are not counted.
  const Row rows[] = {
      {OutputMode::HiraganaText, sj("あ　　　い"), sj("あ　い")},
      {OutputMode::HiraganaText, sj("あ　い う"), sj("あいう")},
      {OutputMode::HalfKatakana, "a   b", "a b"},
      {OutputMode::HalfKatakana, "a  b", "a b"},
      {OutputMode::HalfKatakana, "a b ", "ab"},
      {OutputMode::HalfKatakana, "", ""},
      {OutputMode::Ichitaro, sj("あ") + kMarker + sj("　") + kMarker + sj("い"), sj("あ　い")},
      {OutputMode::Ichitaro, sj("あ") + kMarker, sj("あ")},
      // 0xFC 0xFC across two characters is no marker.
      {OutputMode::Ichitaro, "\xE0\xFC\xFC\x40", "\xE0\xFC\xFC\x40"},
  };
  for (const Row& row : rows) {
    // The cut rewrites its argument in place, so it gets a copy and row.line still shows the input
    // on failure.
    SjisString line = row.line;
    applySpaceCut(line, row.mode);
    EXPECT_EQ(line, row.expected) << static_cast<int>(row.mode) << " " << row.line;
  }
}

}  // namespace
}  // namespace kvt

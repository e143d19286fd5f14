// SPDX-License-Identifier: GPL-3.0-or-later
// Braille lines before translation: ruled separator lines and lines that carry
// no text are emptied, lower-case NABCC is folded, and a run of "3" cells is
// removed.
#ifndef KVT_INPUT_LINE_CLEANUP_H_
#define KVT_INPUT_LINE_CLEANUP_H_

#include <string_view>

#include "text/sjis.h"
#include "text/spot_notes.h"

namespace kvt {

// The empty string for a ruled separator line, else the line itself.
SjisString clearRuledLine(std::string_view line);
// What clearRuledLine tests: more than five bytes once trimmed, all but the
// first and last of those one repeated byte, and that byte and both ends no
// kana letter (isRuleRun): rows of `-`, `=` or `3` are rules, rows of kana text.
bool isRuledLine(std::string_view line);

// Single bytes 0x60-0x7F become 0x40-0x5F; double-byte characters are copied.
SjisString foldNabccCase(std::string_view line);
// The same in place.
void foldNabccCaseInPlace(SjisString& line);

// Empties blank lines, uniform lines that are rules (isRuleRun) and frame lines;
// removes the first run of five or more "3". With `notes`, a rule or frame
// emptied (RuledLineCleared, the whole line) and the run removed
// (ThreeCellRunRemoved) are appended to it, in bytes of the line as given.
void prepareLine(SjisString& inputLine, SpotNotes* notes = nullptr);

}  // namespace kvt

#endif  // KVT_INPUT_LINE_CLEANUP_H_

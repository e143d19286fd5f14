// SPDX-License-Identifier: GPL-3.0-or-later
// Switch L: a Braille page breaks a paragraph at its width; the print gets it
// as one line.
//
// A line continues the line before it when it starts at the margin (no blank
// cell at its start) and the line before it has print and is not indented by
// 4 or more (a heading or an item), and neither of the two is a page break (a
// line that holds a form feed anywhere). So a line indented by 2 starts a new
// paragraph, as does every line after an empty line, a rule or a page break.
// Each line is translated on its own, as always; the print of a continuation
// line is then appended to the print before it after one word space, before
// the joined line gets its space markers and the space cut.
#ifndef KVT_CONVERTER_PARAGRAPHS_H_
#define KVT_CONVERTER_PARAGRAPHS_H_

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "converter/line_pipeline.h"
#include "text/conversion_modes.h"
#include "text/sjis.h"

namespace kvt {

// Sets span.continues and span.takesContinuation from the logical Braille line
// as read (continuation lines of a heading joined, not yet translated).
void setParagraphShape(std::string_view line, LineSpan& span);

// Joins the translated lines of a document, given in input order, into the
// lines that are written. Linear in the print, and a long paragraph is held
// about as a line of its length is: its print is gathered in blocks, which are
// copied into one string of its size when it ends, each freed once copied, so
// that the print is never held twice over (as growing one string would do).
class ParagraphJoiner {
 public:
  // Gets each joined line (it may change the string), whether its first line's
  // translation was empty, and the span of all its input lines.
  using Emit = std::function<void(SjisString& line, bool empty, const LineSpan& span)>;

  ParagraphJoiner(OutputMode outputMode, Emit emit);

  // Takes a line's print, without space markers or space cut; `print` may be
  // left holding anything. Emits the paragraph before it when it ends there.
  void add(SjisString& print, const LineSpan& span);
  // Emits the paragraph held, if any.
  void finish();

 private:
  void append(std::string_view print);

  const std::string_view wordSpace_;
  Emit emit_;
  std::vector<SjisString> blocks_;  // the paragraph so far, when holding_
  std::size_t heldBytes_ = 0;
  LineSpan heldSpan_;
  bool holding_ = false;
  SjisString joined_;  // a paragraph of several blocks, as one line
};

}  // namespace kvt

#endif  // KVT_CONVERTER_PARAGRAPHS_H_

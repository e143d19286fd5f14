// SPDX-License-Identifier: GPL-3.0-or-later
// Ichitaro output lines: tabs become spaces and every written byte is recorded
// in the document's character-class run list.
#ifndef KVT_OUTPUT_LINE_SHAPING_H_
#define KVT_OUTPUT_LINE_SHAPING_H_

#include "output/attribute_run_list.h"
#include "text/sjis.h"

namespace kvt {

// Replaces tabs by spaces in place and appends the line's bytes and its CR LF.
// Throws KvtError(Fault::IllegalFunctionCall) on a double-byte character with an invalid trail byte;
// the run list may then hold part of the line (the run ends there anyway).
void shapeOutputLine(SjisString& outputLine, AttributeRunList& runList);

}  // namespace kvt

#endif  // KVT_OUTPUT_LINE_SHAPING_H_

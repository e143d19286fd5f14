// SPDX-License-Identifier: GPL-3.0-or-later
// Switch C, the space cut: every run of spaces is halved, so a single space
// between two words disappears.
#ifndef KVT_TRANSLATE_SPACE_CUT_H_
#define KVT_TRANSLATE_SPACE_CUT_H_

#include "text/conversion_modes.h"
#include "text/sjis.h"

namespace kvt {

// A run of k spaces keeps k div 2 of them: in Ichitaro output by removing the
// space markers, in the text outputs by counting half- and full-width spaces.
void applySpaceCut(SjisString& outputLine, OutputMode outputMode);

}  // namespace kvt

#endif  // KVT_TRANSLATE_SPACE_CUT_H_

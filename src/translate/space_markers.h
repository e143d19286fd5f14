// SPDX-License-Identifier: GPL-3.0-or-later
// The batch-input document's space markers: a run of full-width spaces is
// written with every other one marked, so that the word processor that reads
// the document keeps them.
#ifndef KVT_TRANSLATE_SPACE_MARKERS_H_
#define KVT_TRANSLATE_SPACE_MARKERS_H_

#include <string_view>

#include "text/sjis.h"

namespace kvt {

// Stands for a full-width space in Ichitaro output.
inline constexpr std::string_view kSpaceMarker = "\xFC\xFC";

// Of each run of full-width spaces (at character boundaries), the 1st, 3rd,
// 5th ... become kSpaceMarker, in place.
void markSpaces(SjisString& outputLine);

}  // namespace kvt

#endif  // KVT_TRANSLATE_SPACE_MARKERS_H_

// SPDX-License-Identifier: GPL-3.0-or-later
// The input file's kind, settled from the switches and its extension, and its
// pre-conversion by the outside converter hlb when it needs one.
#ifndef KVT_DRIVER_INPUT_KIND_H_
#define KVT_DRIVER_INPUT_KIND_H_

#include <functional>

#include "converter/settings.h"
#include "driver/run_state.h"

namespace kvt {

// Settles the input kind from the extension (".BRF" becomes Nabcc) and runs hlb
// when the file needs it; then state.inputFileName is "ZEPWA$$$.BRL" and
// state.fileState is kFileStatePreConverted. hlb gets state.inputFileName as
// spelled; the extension test looks at its upper-cased form. Temporary files of
// an earlier incomplete run are removed before hlb starts (never the input
// itself), so a failing or missing hlb leaves no "ZEPWA$$$.BRL" to be read.
// `checkAbort` is called after each hlb run returns (it throws when the user
// asked to abort). Does nothing when settings.inputKind is Nabcc or Print.
// Throws KvtError(Fault::General) when hlb exists but cannot be started.
void prepareInput(RunState& state, ConversionSettings& settings,
                  const std::function<void()>& checkAbort);

}  // namespace kvt

#endif  // KVT_DRIVER_INPUT_KIND_H_

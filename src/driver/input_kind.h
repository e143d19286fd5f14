// SPDX-License-Identifier: GPL-3.0-or-later
// The input file's kind, settled from the switches and its extension, and its
// pre-conversion by the outside converter hlb when it needs one.
#ifndef KVT_DRIVER_INPUT_KIND_H_
#define KVT_DRIVER_INPUT_KIND_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "driver/switches.h"
#include "driver/run_state.h"

namespace kvt {

// The path at which a temporary file of this run is to be made.
using TemporaryFilePath = std::function<std::string(const char* name)>;

// Settles the input kind from the extension (".BRF" becomes Nabcc) and runs hlb
// when the file needs it: for the Braille editor extensions, for Convert, and
// for a regular file of another extension whose beginning is Unicode Braille
// text (isUnicodeBrailleText), which would otherwise be copied as print. Then
// state.inputFileName is temporaryFile("ZEPWA$$$.BRL") and state.preConverted
// is set. hlb gets state.inputFileName as spelled; the extension test looks at
// its upper-cased form. `checkAbort` is called after each hlb run returns (it
// throws when the user asked to abort). Does nothing when settings.inputKind
// is Nabcc or Print. Throws KvtError(Fault::FileNotFound) concerning "hlb" when
// there is no hlb to start, the same concerning the input when hlb left no
// result, and KvtError(Fault::General) when hlb exists but cannot be started.
void prepareInput(RunState& state, Switches& settings,
                  const std::function<void()>& checkAbort,
                  const TemporaryFilePath& temporaryFile);

// How much of an input isUnicodeBrailleText looks at.
inline constexpr std::size_t kUnicodeBrailleTestBytes = 64 * 1024;

// Whether `head`, the first bytes of an input (its first
// kUnicodeBrailleTestBytes, or all of it when `whole`), is Unicode Braille
// text: UTF-8 made only of six-dot Braille patterns (U+2800-U+283F, at least
// one), spaces, CR, LF and form feeds, after an optional byte-order mark. A
// pattern cut off at the end of a head that is not the whole input counts.
bool isUnicodeBrailleText(std::string_view head, bool whole);

}  // namespace kvt

#endif  // KVT_DRIVER_INPUT_KIND_H_

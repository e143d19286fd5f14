// The input file's kind, its pre-conversion by the outside converter hlb, and
// the two line functions that the main loop applies to every line read.
#ifndef KVT_INPUT_INPUT_KIND_H_
#define KVT_INPUT_INPUT_KIND_H_

#include <functional>
#include <string>
#include <string_view>

#include "driver/run_state.h"
#include "driver/settings.h"
#include "text/sjis.h"

namespace kvt {

// The documented names of hlb's results, made in the run's own temporary
// directory.
inline constexpr const char* kTempJoinedFile = "ZEPWA$$$.BSE";
inline constexpr const char* kTempBrailleFile = "ZEPWA$$$.BRL";

// The path at which a temporary file of this run is to be made.
using TemporaryFilePath = std::function<std::string(const char* name)>;

// Settles the input kind from the extension (".BRF" becomes Nabcc) and runs hlb
// when the file needs it; then state.inputFileName is temporaryFile("ZEPWA$$$.BRL")
// and state.fileState is kFileStatePreConverted. hlb gets state.inputFileName as
// spelled; the extension test looks at its upper-cased form. `checkAbort` is
// called after each hlb run returns (it throws when the user asked to abort).
// Does nothing when settings.inputKind is Nabcc or Print.
// Throws KvtError(kErrFileNotFound) concerning "hlb" when there is no hlb to
// start, the same concerning the input when hlb left no result, and
// KvtError(kErrGeneral) when hlb exists but cannot be started.
void prepareInput(RunState& state, ConversionSettings& settings,
                  const std::function<void()>& checkAbort,
                  const TemporaryFilePath& temporaryFile);

// The name under which hlb is started, and which its failures name.
inline constexpr const char* kHlbProgram = "hlb";

// The empty string for a ruled separator line, else the line itself.
SjisString clearRuledLine(std::string_view line);
// What clearRuledLine tests: more than five bytes once trimmed, and all but the
// first and last of those one repeated byte.
bool isRuledLine(std::string_view line);

// Single bytes 0x60-0x7F become 0x40-0x5F; double-byte characters are copied.
SjisString foldNabccCase(std::string_view line);
// The same in place.
void foldNabccCaseInPlace(SjisString& line);

}  // namespace kvt

#endif  // KVT_INPUT_INPUT_KIND_H_

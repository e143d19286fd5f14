// The input file's kind, its pre-conversion by the outside converter hlb, and
// the two line functions that the main loop applies to every line read.
#ifndef KVT_INPUT_INPUT_KIND_H_
#define KVT_INPUT_INPUT_KIND_H_

#include <cstddef>
#include <functional>
#include <string_view>

#include "driver/run_state.h"
#include "driver/settings.h"
#include "text/sjis.h"

namespace kvt {

inline constexpr const char* kTempJoinedFile = "ZEPWA$$$.BSE";
inline constexpr const char* kTempBrailleFile = "ZEPWA$$$.BRL";

// Settles the input kind from the extension (".BRF" becomes Nabcc) and runs hlb
// when the file needs it: for the Braille editor extensions, for Convert, and
// for a regular file of another extension whose beginning is Unicode Braille
// text (isUnicodeBrailleText), which would otherwise be copied as print. Then
// state.inputFileName is "ZEPWA$$$.BRL" and
// state.fileState is kFileStatePreConverted. hlb gets state.inputFileName as
// spelled; the extension test looks at its upper-cased form. Temporary files of
// an earlier incomplete run are removed before hlb starts (never the input
// itself), so a failing or missing hlb leaves no "ZEPWA$$$.BRL" to be read.
// `checkAbort` is called after each hlb run returns (it throws when the user
// asked to abort). Does nothing when settings.inputKind is Nabcc or Print.
// Throws KvtError(kErrGeneral) when hlb exists but cannot be started.
void prepareInput(RunState& state, ConversionSettings& settings,
                  const std::function<void()>& checkAbort);

// How much of an input isUnicodeBrailleText looks at.
inline constexpr std::size_t kUnicodeBrailleTestBytes = 64 * 1024;

// Whether `head`, the first bytes of an input (its first
// kUnicodeBrailleTestBytes, or all of it when `whole`), is Unicode Braille
// text: UTF-8 made only of six-dot Braille patterns (U+2800-U+283F, at least
// one), spaces, CR, LF and form feeds, after an optional byte-order mark. A
// pattern cut off at the end of a head that is not the whole input counts.
bool isUnicodeBrailleText(std::string_view head, bool whole);

// Deletes every file "ZEPWA$$$.B*" (exact case) in the working directory.
void deleteTemporaryFiles();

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

}  // namespace kvt

#endif  // KVT_INPUT_INPUT_KIND_H_

// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/input_kind.h"

#include <string>
#include <string_view>

#include "driver/pre_conversion.h"
#include "text/file_names.h"

namespace kvt {

namespace {

// Every extension that occurs in this string (starting at a dot) is pre-converted,
// so ".B", ".BL" and ".8" qualify as well as the nine listed ones.
constexpr std::string_view kPreConvertedExtensions = ".BLS.BLE.BET.NAB.BSE.DBR.KAN.BRL.80";

}  // namespace

void prepareInput(RunState& state, ConversionSettings& settings,
                  const std::function<void()>& checkAbort) {
  // Switches N, S and Z settle the kind: their files are never pre-converted.
  if (settings.inputKind == InputKind::Nabcc || settings.inputKind == InputKind::Print) return;
  auto afterChild = [&] {
    if (checkAbort) checkAbort();
  };
  std::string extension = upperExtension(state.inputFileName);
  if (extension.empty()) extension = "...";  // in no list
  if (extension == ".BRF" && settings.inputKind == InputKind::Auto) {
    settings.inputKind = InputKind::Nabcc;
  }
  const bool listed = kPreConvertedExtensions.find(extension) != std::string_view::npos;
  if (!listed && settings.inputKind != InputKind::Convert) return;

  // hlb gets the user's own spelling of the name, unchanged, as one argument.
  const std::string userFile = state.inputFileName;
  if (settings.joinLines) {
    removeStaleTemporaryFile(kTempJoinedFile, userFile);
    removeStaleTemporaryFile(kTempBrailleFile, userFile);
    runHlbProgram({state.inputFileName, kTempJoinedFile});
    afterChild();
    state.inputFileName = kTempJoinedFile;
  } else {
    removeStaleTemporaryFile(kTempBrailleFile, userFile);
  }
  runHlbProgram({state.inputFileName, kTempBrailleFile, "/T"});
  state.fileState = kFileStatePreConverted;
  state.inputFileName = kTempBrailleFile;
  afterChild();
}

}  // namespace kvt

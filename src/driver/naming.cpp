// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/naming.h"

#include <algorithm>

#include "driver/command_line.h"
#include "text/sjis.h"

namespace kvt {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

// Bytes before the file part: up to and including the last separator. The scan
// is byte by byte.
std::size_t directoryLength(std::string_view name) {
  for (std::size_t i = name.size(); i > 0; --i) {
    if (isSeparator(name[i - 1])) return i;
  }
  return 0;
}

}  // namespace

void deriveFileNames(RunState& state, Switches& settings) {
  // The input's base name: its file part up to the first dot after the part's
  // first byte.
  const std::string& input = state.inputFileName;
  const std::string_view inputFile = std::string_view(input).substr(directoryLength(input));
  state.inputBaseName = std::string(inputFile.substr(0, inputFile.find('.', 1)));

  std::string& base = state.outputBaseName;
  const std::string given = base;
  if (base.empty()) base = state.inputBaseName;
  // A name ending in a separator names a directory or a drive.
  if (!base.empty() && isSeparator(base.back())) base += state.inputBaseName;

  // An extension dot counts only when at most three bytes follow it, and never
  // at the file part's first byte.
  const std::size_t dir = directoryLength(base);
  const std::size_t lastThree = base.size() > 3 ? base.size() - 4 : 1;
  const std::size_t dot = base.find('.', std::max(lastThree, dir + 1));

  const OutputMode chosen = settings.outputMode;
  std::string& extension = state.outputExtension;
  extension.clear();
  bool nameChose = false;  // the name's extension chose the batch-input document or .KAN
  if (dot != std::string::npos) {
    const std::string filePart = upperCase(std::string_view(base).substr(dir));
    if (filePart.find(".JXW") != std::string::npos) settings.outputMode = OutputMode::Ichitaro;
    if (filePart.find(".TXT") != std::string::npos) settings.outputMode = OutputMode::HiraganaText;
    if (filePart.find(".KAN") != std::string::npos) settings.outputMode = OutputMode::HalfKatakana;
    nameChose = settings.outputMode != OutputMode::HiraganaText &&
                (filePart.find(".JXW") != std::string::npos ||
                 filePart.find(".KAN") != std::string::npos);
    extension = base.substr(dot);
    base.resize(dot);
  }
  // Switches T and K override the name's extension.
  if (chosen != OutputMode::Ichitaro) settings.outputMode = chosen;
  // UTF-8 text, and kanji-kana print, are hiragana text unless the
  // batch-input document was asked for (which the driver then refuses) or
  // half-width katakana was.
  if ((settings.utf8 || settings.kanji) && settings.outputMode == OutputMode::Ichitaro && !nameChose &&
      !settings.batchInputSwitch) {
    settings.outputMode = OutputMode::HiraganaText;
  }

  switch (settings.outputMode) {
    case OutputMode::Ichitaro:
      // Whatever was given; a ".jxw" of the user's keeps its spelling.
      if (upperCase(extension) != ".JXW") extension = ".JXW";
      break;
    case OutputMode::HiraganaText:
      if (extension.empty()) extension = ".TXT";
      break;
    case OutputMode::HalfKatakana:
      if (extension.empty()) extension = ".KAN";
      break;
  }
  if (state.outputTarget != OutputTarget::File) {
    base = given.empty() ? std::string(kStandardStreamName) : given;
    extension.clear();
  }
}

OutputTarget outputTargetFor(const std::string& inputName, const std::string& givenOutput,
                             const std::function<bool(const std::string&)>& isDevice) {
  if (givenOutput == kStandardStreamName) return OutputTarget::StandardOutput;
  if (givenOutput.empty()) {
    return inputName == kStandardStreamName ? OutputTarget::StandardOutput : OutputTarget::File;
  }
  return isDevice && isDevice(givenOutput) ? OutputTarget::Device : OutputTarget::File;
}

std::string outputFileName(const RunState& state) {
  return state.outputBaseName + state.outputExtension;
}

}  // namespace kvt

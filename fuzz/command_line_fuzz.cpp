// SPDX-License-Identifier: GPL-3.0-or-later
// The command tail and the output naming: any argument list through
// parseCommandTail and applySwitches, then the file names through
// deriveFileNames, checking what the rest of the program relies on.
//
// Input: a settings byte (bit 0 UTF-8 locale, bits 1-2 which paths exist:
// none, all, or those of even length), then the arguments separated by NULs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "driver/naming.h"
#include "driver/run_state.h"
#include "driver/switches.h"
#include "fuzz_check.h"
#include "text/sjis.h"

namespace {

bool isWhiteSpaceAt(const std::string& s, std::size_t at) {
  return s[at] == ' ' || (at + 1 < s.size() && s[at] == '\x81' && s[at + 1] == '\x40');
}

// Whether an argument is "--" once trimmed of the spaces of either locale.
bool isEndOfSwitches(std::string_view arg) {
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    for (std::string_view space : {" ", "\x81\x40", "\xE3\x80\x80"}) {
      if (arg.starts_with(space)) arg.remove_prefix(space.size()), trimmed = true;
      if (arg.ends_with(space)) arg.remove_suffix(space.size()), trimmed = true;
    }
  }
  return arg == "--";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  std::vector<std::string> args;
  std::string current;
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  args.push_back(current);

  kvt::TokenRules rules;
  rules.utf8Locale = flags & 1;
  const int existence = (flags >> 1) & 3;
  rules.pathExists = [existence](const std::string& path) {
    return existence == 1 || (existence == 2 && path.size() % 2 == 0);
  };
  const kvt::CommandLine line = kvt::parseCommandTail(args, rules);

  CHECK(line.fileArguments.size() <= kvt::kMaxFileArguments);
  CHECK(line.tooManyParameters == (line.fileArguments.size() > 2));
  CHECK(!line.switchText.empty() && line.switchText.front() == '/' &&
        line.switchText.back() == '/');
  CHECK(kvt::upperCase(line.switchText) == line.switchText);
  bool switchesEnded = false;
  for (const std::string& arg : args) switchesEnded = switchesEnded || isEndOfSwitches(arg);
  for (const std::string& name : line.fileArguments) {
    CHECK(!name.empty());
    // "-" (a standard stream), an existing file, or anything after "--".
    if (name[0] == '-') CHECK(name == "-" || rules.pathExists(name) || switchesEnded);
    if (name.starts_with("--")) CHECK(switchesEnded);
    if (!rules.utf8Locale) CHECK(!isWhiteSpaceAt(name, 0));
  }

  kvt::Switches settings;
  kvt::applySwitches(line.switchText, settings);
  if (line.fileArguments.empty() || line.tooManyParameters) return 0;

  kvt::RunState state;
  state.userInputFileName = line.fileArguments[0];
  state.inputFileName = line.fileArguments[0];
  state.outputBaseName = line.fileArguments.size() > 1 ? line.fileArguments[1] : "";
  const std::string givenOutput = state.outputBaseName;
  const kvt::OutputMode chosen = settings.outputMode;
  kvt::deriveFileNames(state, settings);

  const std::string output = kvt::outputFileName(state);
  CHECK(output == state.outputBaseName + state.outputExtension);
  CHECK(!state.outputExtension.empty() && state.outputExtension[0] == '.');
  if (chosen != kvt::OutputMode::Ichitaro) CHECK(settings.outputMode == chosen);
  if (settings.outputMode == kvt::OutputMode::Ichitaro) {
    CHECK(kvt::upperCase(state.outputExtension) == ".JXW");
  }
  // The input's base name is a part of the input name without a directory.
  CHECK(state.inputBaseName.find_first_of("/\\:") == std::string::npos);
  CHECK(state.inputFileName.find(state.inputBaseName) != std::string::npos);
  // The output's base name is the given name (completed by the input's base
  // name when it names a directory), cut before its extension.
  const std::string completed =
      givenOutput.empty() ? state.inputBaseName : givenOutput + state.inputBaseName;
  CHECK(completed.starts_with(state.outputBaseName));
  return 0;
}

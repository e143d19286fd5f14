// SPDX-License-Identifier: GPL-3.0-or-later
// The output file's name and the output mode, derived from the file names on
// the command line. The rules look at the upper-cased names, but the names
// keep the user's spelling (upper-casing moves no byte); the extensions that
// the program adds are spelled ".JXW", ".TXT" and ".KAN".
#ifndef KVT_DRIVER_NAMING_H_
#define KVT_DRIVER_NAMING_H_

#include <functional>
#include <string>

#include "driver/run_state.h"
#include "driver/switches.h"

namespace kvt {

// REQUIRES: state.inputFileName is the input file as given, state.outputBaseName
// the output file as given (empty when none), settings.outputMode as the
// switches chose it.
// Sets inputBaseName, outputBaseName (the output name without its extension,
// keeping a directory part), outputExtension and settings.outputMode (with
// switch U, hiragana text when neither J nor the name chose a mode). A
// directory part ends at the last "/", "\" or ":"; an extension dot counts only
// after it, never at its first byte. For any state.outputTarget but File the
// name's extension still chooses the mode, but the name is used as given, with
// no extension added or taken off.
void deriveFileNames(RunState& state, Switches& settings);

// Where the text goes for these names as given (`givenOutput` empty when none):
// standard output for "-", or for no output name when the input is "-"; a
// device when `isDevice` says so of the output name; else a file.
OutputTarget outputTargetFor(const std::string& inputName, const std::string& givenOutput,
                             const std::function<bool(const std::string&)>& isDevice);

// The output text file: outputBaseName + outputExtension.
std::string outputFileName(const RunState& state);

}  // namespace kvt

#endif  // KVT_DRIVER_NAMING_H_

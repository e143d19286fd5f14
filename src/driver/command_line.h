// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: file arguments and switch letters, and the settings the
// letters select.
#ifndef KVT_DRIVER_COMMAND_LINE_H_
#define KVT_DRIVER_COMMAND_LINE_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/settings.h"

namespace kvt {

inline constexpr std::size_t kMaxFileArguments = 10;

struct CommandLine {
  // In the user's spelling; entry 0 is the input file, entry 1 the output file.
  std::vector<std::string> fileArguments;
  // Every switch group, each after a "/", upper-cased, with a final "/".
  std::string switchText = "/";
  bool tooManyParameters = false;
};

// How the arguments are split.
struct TokenRules {
  // In a UTF-8 locale the full-width space is E3 80 80; otherwise it is the
  // Shift-JIS 0x81 0x40.
  bool utf8Locale = false;
  // Whether a path names an existing file or directory; a token beginning with
  // "/" is a file name when it contains a "." or names one.
  std::function<bool(const std::string&)> pathExists;
};

// Splits the process arguments (without the program name). Each argument is one
// token, trimmed of white space and skipped when empty; a token beginning with
// "-" or "/" is a switch group, any other a file argument. Collecting stops at
// the tenth file argument; more than two set tooManyParameters.
CommandLine parseCommandTail(const std::vector<std::string>& args, const TokenRules& rules);

// Sets the fields of `settings` from the letters found anywhere in switchText;
// a later letter of the table overrides an earlier one for the same field.
void applySwitches(std::string_view switchText, ConversionSettings& settings);

}  // namespace kvt

#endif  // KVT_DRIVER_COMMAND_LINE_H_

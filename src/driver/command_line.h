// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: file arguments, switch letters and long options, and the
// settings the letters select.
#ifndef KVT_DRIVER_COMMAND_LINE_H_
#define KVT_DRIVER_COMMAND_LINE_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/switches.h"

namespace kvt {

inline constexpr std::size_t kMaxFileArguments = 10;

// The file name that stands for standard input (as the input) or standard
// output (as the output).
inline constexpr std::string_view kStandardStreamName = "-";

// What a long option asks for instead of a conversion.
enum class LongOptionRequest { None, Help, Version };

struct CommandLine {
  // In the user's spelling; entry 0 is the input file, entry 1 the output file.
  std::vector<std::string> fileArguments;
  // Every switch group, each after a "/", upper-cased, with a final "/".
  std::string switchText = "/";
  bool tooManyParameters = false;
  // The first of --help and --version, when one was given.
  LongOptionRequest request = LongOptionRequest::None;
  // A long option that kvt does not know or that was given a value it does
  // not take, as the user wrote it; empty when none.
  std::string badOption;
  bool badOptionHasValue = false;  // it is --help, --version or --no-report with "=value"
  // --no-report: the doubtful spots are not reported on standard error.
  bool noReport = false;
  // --engine=NAME: the kana-kanji engine of switch M, as given.
  std::string engine;
  bool engineGiven = false;
  bool badOptionNeedsValue = false;  // it is --proof without a file name
  // --proof FILE or --proof=FILE: where the proofreading sheet goes.
  std::string proofFile;
};

// How the arguments are split.
struct TokenRules {
  // In a UTF-8 locale the full-width space is E3 80 80; otherwise it is the
  // Shift-JIS 0x81 0x40.
  bool utf8Locale = false;
  // Whether a path names an existing file or directory: such a token is a file
  // name even when it also reads as a group of switch letters.
  std::function<bool(const std::string&)> pathExists;
};

// Splits the process arguments (without the program name). Each argument is one
// token, trimmed of white space and skipped when empty. Then:
//  - "--" ends the switches: every later token is a file argument;
//  - a token beginning with "--" is a long option (--help, --version,
//    --utf8, which is switch U, --kanji, which is switch M, --engine=NAME,
//    --no-report, and --proof FILE or --proof=FILE);
//  - "-" alone is a file argument (standard input or output);
//  - a token beginning with "/" is a switch group when it holds only "/" and
//    switch letters and names no existing path, else a file argument;
//  - a token beginning with "-" is a file argument when it names an existing
//    path and holds a byte that is not a switch letter (-draft.brf), else a
//    switch group;
//  - any other token is a file argument.
// Collecting stops at the tenth file argument; more than two set
// tooManyParameters.
CommandLine parseCommandTail(const std::vector<std::string>& args, const TokenRules& rules);

// Whether `c` (either case) is one of the switch letters.
bool isSwitchLetter(char c);

// Sets the fields of `settings` from the letters found anywhere in switchText;
// a later letter of the table overrides an earlier one for the same field.
void applySwitches(std::string_view switchText, Switches& settings);

}  // namespace kvt

#endif  // KVT_DRIVER_COMMAND_LINE_H_

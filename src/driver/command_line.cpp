// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/command_line.h"

#include <utility>

#include "text/sjis.h"

namespace kvt {

namespace {

// Sorts the process arguments into file names, switch letters and long options, then turns the
// letters into settings. parseCommandTail trims each argument and tries it as a pending proof file
// name, a long option, a switch group and last a file name. Switch groups and the long options
// that stand for a letter end up in one string, so applySwitches cannot tell their order or
// origin. Bad options are recorded in CommandLine, not thrown. applySwitches looks for capitals
// only and relies on parseCommandTail having upper-cased the text.
constexpr std::string_view kUtf8FullWidthSpace = "\xE3\x80\x80";

// Strips any mix of the two spaces from both ends. Comparing the whole three-byte sequence cannot
// cut another character, since UTF-8 sequences do not overlap.
std::string trimUtf8(std::string_view s) {
  for (;;) {
    if (s.starts_with(' ')) {
      s.remove_prefix(1);
    } else if (s.starts_with(kUtf8FullWidthSpace)) {
      s.remove_prefix(kUtf8FullWidthSpace.size());
    } else {
      break;
    }
  }
  for (;;) {
    if (s.ends_with(' ')) {
      s.remove_suffix(1);
    } else if (s.ends_with(kUtf8FullWidthSpace)) {
      s.remove_suffix(kUtf8FullWidthSpace.size());
    } else {
      break;
    }
  }
  return std::string(s);
}

// The documented letters, then kvt's own.
constexpr std::string_view kSwitchLetters = "BNZSJTKDLPCAHUM";

// An empty token passes. "np" passes too, while "draft.brf" fails at the "r".
bool holdsOnly(std::string_view token, std::string_view separators) {
  for (char c : token) {
    if (separators.find(c) == std::string_view::npos && !isSwitchLetter(c)) return false;
  }
  return true;
}

// A "-" token that names no file is a group even with unknown letters: "-draft.txt" then sets D, A
// and T, and the other bytes are ignored.
bool isSwitchGroup(const std::string& token, const TokenRules& rules) {
  if (token == kStandardStreamName) return false;
  // Without a pathExists function, no path counts as existing.
  const bool exists = rules.pathExists && rules.pathExists(token);
  // An absolute path is a file name, not a group of switch letters.
  if (token[0] == '/') return holdsOnly(token, "/") && !exists;
  // A name such as -draft.brf, where the file exists.
  if (token[0] == '-') return !(exists && !holdsOnly(token.substr(1), ""));
  return false;
}

// A long option: "--name" or "--name=value". Only the first of --help and
// --version counts; --utf8 is switch U; anything else is a bad option.
void takeLongOption(const std::string& token, CommandLine& result, std::string& switches) {
  // With no "=", find gives npos and `option` is the whole token, so `option == token` below means
  // that no value was given.
  const std::string_view option = std::string_view(token).substr(0, token.find('='));
  if (option == token && option == "--utf8") {
    switches += "/U";
    return;
  }
  if (option == token && option == "--no-report") {
    result.noReport = true;
    return;
  }
  if (option == token && option == "--kanji") {
    switches += "/M";
    return;
  }
  // "--engine=" is accepted with an empty name and engineGiven set, whereas a bare "--engine"
  // falls through to the bad options.
  if (option == "--engine" && option != token) {
    result.engine = token.substr(option.size() + 1);
    result.engineGiven = true;
    return;
  }
  if (option == "--proof" && option != token) {
    // "--proof=" has 8 characters, not more than 7 + 1, so it counts as lacking its value. The
    // bare form does not get here, as parseCommandTail takes it first.
    if (token.size() > option.size() + 1) {
      result.proofFile = token.substr(option.size() + 1);
    } else if (result.badOption.empty()) {
      result.badOption = token;
      result.badOptionNeedsValue = true;
    }
    return;
  }
  LongOptionRequest request = LongOptionRequest::None;
  if (option == token && option == "--help") request = LongOptionRequest::Help;
  if (option == token && option == "--version") request = LongOptionRequest::Version;
  if (request == LongOptionRequest::None) {
    if (result.badOption.empty()) {
      result.badOption = token;
      // The bare forms of these options were handled above, so a match here means that "=value"
      // was attached.
      result.badOptionHasValue = option == "--help" || option == "--version" ||
                                 option == "--utf8" || option == "--no-report" ||
                                 option == "--kanji";
    }
  } else if (result.request == LongOptionRequest::None) {
    result.request = request;
  }
}

bool contains(std::string_view text, char letter) {
  return text.find(letter) != std::string_view::npos;
}

}  // namespace

bool isSwitchLetter(char c) {
  // Only a to z are folded, by arithmetic: "n" is 110 and becomes 78, "N". Other bytes are
  // compared unchanged, whatever the locale.
  const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  return c != '\0' && kSwitchLetters.find(upper) != std::string_view::npos;
}

CommandLine parseCommandTail(const std::vector<std::string>& args, const TokenRules& rules) {
  CommandLine result;
  std::string switches;
  bool switchesEnded = false;
  bool proofFileNext = false;
  for (const std::string& arg : args) {
    // The locale decides because in UTF-8 a character ending in 0x81 followed by "@" has the same
    // bytes as the Shift-JIS full-width space.
    const std::string token = rules.utf8Locale ? trimUtf8(arg) : trimRight(trimLeft(arg));
    if (token.empty()) continue;
    // Reads and clears the flag in one step. Tested first, so the next non-empty token is the
    // proof file even if it looks like a switch or is "--".
    if (std::exchange(proofFileNext, false)) {
      result.proofFile = token;
    } else if (!switchesEnded && token == "--proof") {
      proofFileNext = true;
    } else if (!switchesEnded && token == "--") {
      switchesEnded = true;
    } else if (!switchesEnded && token.starts_with("--")) {
      takeLongOption(token, result, switches);
    } else if (!switchesEnded && isSwitchGroup(token, rules)) {
      switches += '/';
      // Drops the leading "-" or "/" but keeps inner slashes: "/t/k" adds "/t/k".
      switches.append(token, 1);
    } else {
      result.fileArguments.push_back(token);
      if (result.fileArguments.size() >= kMaxFileArguments) break;
    }
  }
  // The arguments ended while a file name was still due; an earlier bad option keeps its place.
  if (proofFileNext && result.badOption.empty()) {
    result.badOption = "--proof";
    result.badOptionNeedsValue = true;
  }
  result.tooManyParameters = result.fileArguments.size() > 2;
  result.switchText = upperCase(switches) + "/";
  return result;
}

void applySwitches(std::string_view switchText, Switches& settings) {
  // A plain byte search: the "/" separators play no part.
  if (contains(switchText, 'B')) settings.inputKind = InputKind::Convert;
  // The tests run in a fixed order and the last match wins, wherever the letters stood: B with N
  // gives Nabcc. Fields without a matching letter keep their value.
  if (contains(switchText, 'N')) settings.inputKind = InputKind::Nabcc;
  if (contains(switchText, 'Z')) {
    settings.inputKind = InputKind::Nabcc;
    settings.kanaInput = true;
  }
  // With Z and S the input kind becomes Print, but kanaInput stays set.
  if (contains(switchText, 'S')) settings.inputKind = InputKind::Print;
  if (contains(switchText, 'J')) {
    settings.outputMode = OutputMode::Ichitaro;
    settings.batchInputSwitch = true;
  }
  if (contains(switchText, 'T')) settings.outputMode = OutputMode::HiraganaText;
  // Tested after T, so both -TK and -KT give HalfKatakana.
  if (contains(switchText, 'K')) {
    settings.outputMode = OutputMode::HalfKatakana;
    settings.halfKatakanaSwitch = true;
  }
  if (contains(switchText, 'D')) settings.directConversion = true;
  if (contains(switchText, 'L')) settings.joinLines = true;
  if (contains(switchText, 'P')) settings.screenEcho = true;
  if (contains(switchText, 'C')) settings.cutSpaces = true;
  if (contains(switchText, 'A')) settings.halfWidthMode = HalfWidthMode::AlphanumericsAndSymbols;
  if (contains(switchText, 'H')) settings.halfWidthMode = HalfWidthMode::DigitsOnly;
  // kvt's own.
  if (contains(switchText, 'U')) settings.utf8 = true;
  if (contains(switchText, 'M')) settings.kanji = true;
}

}  // namespace kvt

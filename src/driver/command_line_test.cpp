// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace kvt {
namespace {

using Args = std::vector<std::string>;

// Paths that "exist" for the absolute-path rule.
const std::set<std::string> kExisting = {"/data", "/N", "-draft.brf", "-np"};

TokenRules rules(bool utf8 = false) {
  return {utf8, [](const std::string& p) { return kExisting.count(p) > 0; }};
}

struct Expected {
  Args files;
  bool tooMany = false;
  InputKind inputKind = InputKind::Auto;
  OutputMode outputMode = OutputMode::Ichitaro;
  bool kanaInput = false;
  bool directConversion = false;
  bool joinLines = false;
  bool screenEcho = false;
  bool cutSpaces = false;
  HalfWidthMode halfWidthMode = HalfWidthMode::None;
};

TEST(CommandLineTest, TokensSwitchesAndSettings) {
  struct Case {
    Args args;
    Expected expected;
  };
  constexpr auto kN = InputKind::Nabcc;
  constexpr auto kJ = OutputMode::Ichitaro;
  const Case kCases[] = {
      // Switches before, between or after the names give the same settings; the
      // names keep their spelling.
      {{"in.brf", "out", "-np"}, {{"in.brf", "out"}, false, kN, kJ, false, false, false, true}},
      {{"-N", "-P", "IN.BRF", "OUT"},
       {{"IN.BRF", "OUT"}, false, kN, kJ, false, false, false, true}},
      {{"/N/P", "x"}, {{"x"}, false, kN, kJ, false, false, false, true}},
      {{"-N"}, {{}, false, InputKind::Nabcc}},  // no file name: the usage screen
      {{"-TK", "x"}, {{"x"}, false, InputKind::Auto, OutputMode::HalfKatakana}},
      {{"-KT", "x"}, {{"x"}, false, InputKind::Auto, OutputMode::HalfKatakana}},
      {{"-J", "x"}, {{"x"}, false, InputKind::Auto, OutputMode::Ichitaro}},
      {{"-ZS", "x"}, {{"x"}, false, InputKind::Print, OutputMode::Ichitaro, true}},
      {{"-BN", "x"}, {{"x"}, false, InputKind::Nabcc}},
      {{"-b", "x"}, {{"x"}, false, InputKind::Convert}},
      // Every letter of a group counts: D, A and T.
      {{"-DATA", "x"},
       {{"x"},
        false,
        InputKind::Auto,
        OutputMode::HiraganaText,
        false,
        true,
        false,
        false,
        false,
        HalfWidthMode::AlphanumericsAndSymbols}},
      {{"-AH", "x"},
       {{"x"},
        false,
        InputKind::Auto,
        OutputMode::Ichitaro,
        false,
        false,
        false,
        false,
        false,
        HalfWidthMode::DigitsOnly}},
      {{"-LC", "-Q", "x"},
       {{"x"}, false, InputKind::Auto, OutputMode::Ichitaro, false, false, true, false, true}},
      // "-" is a file name: standard input or output.
      {{"-", "-t", "-"}, {{"-", "-"}, false, InputKind::Auto, OutputMode::HiraganaText}},
      // Long options set no switch letters.
      {{"--help", "x"}, {{"x"}}},
      // "--" ends the switches.
      {{"-t", "--", "-np", "/N/P"},
       {{"-np", "/N/P"}, false, InputKind::Auto, OutputMode::HiraganaText}},
      // A name beginning with "-" is a file when it exists and is no switch group.
      {{"-draft.brf", "-np", "-draft.txt"},
       {{"-draft.brf"}, false, InputKind::Nabcc, OutputMode::HiraganaText, false, true, false,
        true, false, HalfWidthMode::AlphanumericsAndSymbols}},
      {{"a", "b", "c"}, {{"a", "b", "c"}, true}},
      // Ten file names end the collection: the -P after them is never looked at.
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "-P"},
       {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, true}},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
       {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, true}},
      // Each argument is one token, trimmed; empty ones are skipped.
      {{"  my file.brf  ", "", "   ", "-t"},
       {{"my file.brf"}, false, InputKind::Auto, OutputMode::HiraganaText}},
      {{"\x81@in.brf\x81@", " -k\x81@"},
       {{"in.brf"}, false, InputKind::Auto, OutputMode::HalfKatakana}},
      // 0x83 0x81 is a character; the "@" after it is no full-width space.
      {{"a\x83\x81@"}, {{"a\x83\x81@"}}},
      // Absolute paths: a token of "/" and switch letters alone that names no
      // existing path is a switch group; anything else is a file.
      {{"/tmp/in.brf", "/data"}, {{"/tmp/in.brf", "/data"}}},
      {{"/home/me/out/result", "/dev/null"}, {{"/home/me/out/result", "/dev/null"}}},
      {{"/N", "-s"}, {{"/N"}, false, InputKind::Print}},
      {{"/Z", "x"}, {{"x"}, false, InputKind::Nabcc, OutputMode::Ichitaro, true}},
      {{"/tp", "x"}, {{"x"}, false, InputKind::Auto, OutputMode::HiraganaText, false, false, false,
                      true}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CommandLine line = parseCommandTail(c.args, rules());
    Switches s;
    applySwitches(line.switchText, s);
    const Expected& e = c.expected;
    EXPECT_EQ(line.fileArguments, e.files);
    EXPECT_EQ(line.tooManyParameters, e.tooMany);
    EXPECT_EQ(s.inputKind, e.inputKind);
    EXPECT_EQ(s.outputMode, e.outputMode);
    EXPECT_EQ(s.kanaInput, e.kanaInput);
    EXPECT_EQ(s.directConversion, e.directConversion);
    EXPECT_EQ(s.joinLines, e.joinLines);
    EXPECT_EQ(s.screenEcho, e.screenEcho);
    EXPECT_EQ(s.cutSpaces, e.cutSpaces);
    EXPECT_EQ(s.halfWidthMode, e.halfWidthMode);
  }
}

TEST(CommandLineTest, LongOptions) {
  struct Case {
    Args args;
    LongOptionRequest request;
    std::string badOption;
    bool badOptionHasValue;
  };
  const Case kCases[] = {
      {{"--help"}, LongOptionRequest::Help, "", false},
      {{"x", "--version", "--help"}, LongOptionRequest::Version, "", false},
      {{"--output=x.txt", "in.brf"}, LongOptionRequest::None, "--output=x.txt", false},
      {{"--kanjii", "--bogus"}, LongOptionRequest::None, "--kanjii", false},
      {{"--kanji=yes"}, LongOptionRequest::None, "--kanji=yes", true},
      {{"--utf8=yes"}, LongOptionRequest::None, "--utf8=yes", true},
      {{"--help=1"}, LongOptionRequest::None, "--help=1", true},
      {{"--", "--help"}, LongOptionRequest::None, "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CommandLine line = parseCommandTail(c.args, rules());
    EXPECT_EQ(line.request, c.request);
    EXPECT_EQ(line.badOption, c.badOption);
    EXPECT_EQ(line.badOptionHasValue, c.badOptionHasValue);
    EXPECT_EQ(line.switchText, "/");
  }
  // Switch M and its engine.
  const CommandLine kanji = parseCommandTail({"--kanji", "--engine=kkc", "in.brf"}, rules());
  EXPECT_EQ(kanji.switchText, "/M/");
  EXPECT_TRUE(kanji.engineGiven);
  EXPECT_EQ(kanji.engine, "kkc");
  EXPECT_EQ(kanji.badOption, "");
}

TEST(CommandLineTest, SwitchTextIsUpperCasedWithSeparators) {
  EXPECT_EQ(parseCommandTail({}, rules()).switchText, "/");
  EXPECT_EQ(parseCommandTail({"-np", "x", "/t/k"}, rules()).switchText, "/NP/T/K/");
}

TEST(CommandLineTest, Utf8LocaleTrimsItsOwnFullWidthSpace) {
  const std::string kIdeographicSpace = "\xE3\x80\x80";
  EXPECT_EQ(parseCommandTail({kIdeographicSpace + "in.brf " + kIdeographicSpace}, rules(true))
                .fileArguments,
            Args{"in.brf"});
  // "ぁ@" in UTF-8 ends in the bytes 0x81 0x40, which are no space here.
  const std::string kSmallA = "\xE3\x81\x81@";
  EXPECT_EQ(parseCommandTail({kSmallA}, rules(true)).fileArguments, Args{kSmallA});
}

}  // namespace
}  // namespace kvt

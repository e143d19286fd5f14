// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/naming.h"

#include <gtest/gtest.h>

#include <string>

namespace kvt {
namespace {

TEST(NamingTest, OutputNameAndMode) {
  struct Case {
    const char* input;
    const char* output;  // as given, "" for none
    OutputMode switches;
    const char* inputBase;
    const char* outputBase;
    const char* extension;
    OutputMode mode;
  };
  constexpr auto kJ = OutputMode::Ichitaro;
  constexpr auto kT = OutputMode::HiraganaText;
  constexpr auto kK = OutputMode::HalfKatakana;
  const Case kCases[] = {
      {"SAMPLE.BRF", "RESULT.TXT", kJ, "SAMPLE", "RESULT", ".TXT", kT},
      {"SAMPLE.BRF", "RESULT.TXT", kK, "SAMPLE", "RESULT", ".TXT", kK},
      {"SAMPLE.BRF", "RESULT.KAN", kT, "SAMPLE", "RESULT", ".KAN", kT},
      {"SAMPLE.BRF", "RESULT.DOC", kJ, "SAMPLE", "RESULT", ".JXW", kJ},
      {"SAMPLE.BRF", "RESULT.KAN", kJ, "SAMPLE", "RESULT", ".KAN", kK},
      {"B:\\DATA\\SAMPLE.BRF", "A:", kJ, "SAMPLE", "A:SAMPLE", ".JXW", kJ},
      {"B:\\DATA\\SAMPLE.BRF", "", kJ, "SAMPLE", "SAMPLE", ".JXW", kJ},
      {"SAMPLE.BRF", "ABCDEF.X", kT, "SAMPLE", "ABCDEF", ".X", kT},
      {"SAMPLE.BRF", "ABCDEF.X", kJ, "SAMPLE", "ABCDEF", ".JXW", kJ},
      {"SAMPLE.BRF", "AB.CDEF", kT, "SAMPLE", "AB.CDEF", ".TXT", kT},
      {"SAMPLE.BRF", "AB.CDEF", kJ, "SAMPLE", "AB.CDEF", ".JXW", kJ},
      {"SAMPLE", "", kK, "SAMPLE", "SAMPLE", ".KAN", kK},
      // The last of .JXW, .TXT, .KAN found anywhere in the file part wins.
      {"S.BRF", "A.KAN.TXT", kJ, "S", "A.KAN", ".TXT", kK},
      {"S.BRF", "A.TXT.JXW", kJ, "S", "A.TXT", ".JXW", kT},
      // Names spelled by the user keep their spelling; added extensions are upper case.
      {"doc.brf", "", kT, "doc", "doc", ".TXT", kT},
      {"doc.brf", "out.txt", kJ, "doc", "out", ".txt", kT},
      {"doc.brf", "out.jxw", kJ, "doc", "out", ".jxw", kJ},
      {"doc.brf", "out.doc", kJ, "doc", "out", ".JXW", kJ},
      // The first dot after the file part's first byte ends the input's base name.
      {"A.B", "", kJ, "A", "A", ".JXW", kJ},
      {".BLS.BLE", "", kT, ".BLS", ".BLS", ".TXT", kT},
      // Directory parts: "/" ends one too, and dots in it count for nothing.
      {"../in/sample.brf", "", kT, "sample", "sample", ".TXT", kT},
      {"my.dir/sample.brf", "out/", kT, "sample", "out/sample", ".TXT", kT},
      {"sample.brf", "a.b/x", kT, "sample", "a.b/x", ".TXT", kT},
      {"sample.brf", "res.txt/x.doc", kJ, "sample", "res.txt/x", ".JXW", kJ},
      {"sample.brf", "dir/.BRF", kT, "sample", "dir/.BRF", ".TXT", kT},
      {"sample.brf", ".BRF", kT, "sample", ".BRF", ".TXT", kT},
      {"sample.brf", "/tmp/out.kan", kJ, "sample", "/tmp/out", ".kan", kK},
      {"sample.brf", "d:x.k", kT, "sample", "d:x", ".k", kT},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
    RunState state;
    state.inputFileName = c.input;
    state.outputBaseName = c.output;
    Switches settings;
    settings.outputMode = c.switches;
    deriveFileNames(state, settings);
    EXPECT_EQ(state.inputBaseName, c.inputBase);
    EXPECT_EQ(state.outputBaseName, c.outputBase);
    EXPECT_EQ(state.outputExtension, c.extension);
    EXPECT_EQ(settings.outputMode, c.mode);
    EXPECT_EQ(outputFileName(state), std::string(c.outputBase) + c.extension);
  }
}

}  // namespace
}  // namespace kvt

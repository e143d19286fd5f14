// SPDX-License-Identifier: GPL-3.0-or-later
// A whole conversion in-process: runKvt in a private working directory with a
// random input file, random switches and random table files. PATH points at an
// empty directory, so no hlb can be started: inputs that would be
// pre-converted end in the missing-converter failure. After a completed run
// the output file and the batch-input side files are checked.
//
// Input: four setting bytes, then the input file's bytes, optionally followed
// by three NULs and "KVT-B.TBL", and three NULs and "KVT-M.TBL".
//   byte 0: switch letters B N Z S J T K D (bit 0 = B)
//   byte 1: bits 0-4 switch letters L P C A H; bits 5-6 how the switches are
//           written (one group first, one token each after the files, lower
//           case between the files, "/" groups joined in one token)
//   byte 2: bits 0-3 the input file name, bits 4-7 the output name (0 none)
//   byte 3: bit 0 write KVT-B.TBL, 1 write KVT-M.TBL, 2 a third file argument,
//           3 no input file, 4 KVT-B.TBL is a directory, 5 a directory "sub",
//           6 the input is "-": standard input reads the input file (or
//           nothing, when there is none)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "driver/driver.h"
#include "converter/line_reader.h"
#include "driver/naming.h"
#include "driver/run_state.h"
#include "driver/switches.h"
#include "fuzz_check.h"
#include "driver/input_kind.h"
#include "input/line_cleanup.h"

namespace {

namespace fs = std::filesystem;

// Names inside the working directory only: the conversion must never write
// elsewhere.
constexpr const char* kInputNames[16] = {
    "IN.BRF", "in.brf", "IN.TXT", "IN.BLS", "IN",     "IN.KAN", "DOC.X.BRF", "sub/IN.BRF",
    ".BRF",   "IN.brf", "A.B",    "IN.BET", "IN.DBR", "in.80",  "IN.JXW",    "my.dir/in"};
constexpr const char* kOutputNames[16] = {nullptr,         "OUT",      "OUT.TXT", "OUT.KAN",
                                          "OUT.DOC",       "OUT.JXW",  "sub/",    "sub\\",
                                          "AB.CDEF",       "ABCDEF.X", "IN.BRF",  "IN.JXW",
                                          "nodir/OUT.TXT", "A:",       "out.txt", "X.TXT.KAN"};
constexpr char kSwitchLetters[] = "BNZSJTKDLPCAH";

fs::path workDir;
fs::path startDir;  // libFuzzer's corpus paths are relative to it
int savedStdin = -1;  // the process's own standard input, put back after each run

bool writeFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void clearWorkDir() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(workDir, ec)) {
    if (entry.path().filename() != "bin") fs::remove_all(entry.path(), ec);
  }
}

// What a completed batch-input or text conversion leaves: the text ends with
// 0x1A; the attribute records cover the text before it, and the control block
// holds its length.
// `inputFile` is the file that was read (standard input's file for "-").
void checkOutputs(const std::vector<std::string>& args, const std::string& inputFile) {
  kvt::TokenRules rules;
  rules.pathExists = [](const std::string& p) { return fs::exists(p); };
  const kvt::CommandLine line = kvt::parseCommandTail(args, rules);
  if (line.fileArguments.empty()) return;  // the usage screen
  kvt::Switches settings;
  kvt::applySwitches(line.switchText, settings);
  kvt::RunState state;
  state.userInputFileName = state.inputFileName = line.fileArguments[0];
  state.outputBaseName = line.fileArguments.size() > 1 ? line.fileArguments[1] : "";
  kvt::deriveFileNames(state, settings);

  const std::string text = readFile(kvt::outputFileName(state));
  CHECK(!text.empty() && text.back() == '\x1A');
  if (settings.inputKind == kvt::InputKind::Print && !settings.cutSpaces) {
    // Print input is copied line by line: only ruled lines become empty, and
    // tabs become spaces in the batch-input text.
    std::string expected;
    kvt::LineReader reader(inputFile, [] {});
    do {
      std::string copied = kvt::clearRuledLine(reader.readLine());
      if (settings.outputMode == kvt::OutputMode::Ichitaro) {
        for (char& c : copied) c = c == '\t' ? ' ' : c;
      }
      expected += copied + "\r\n";
    } while (!reader.atEnd());
    CHECK(text == expected + "\x1A");
  }
  if (settings.outputMode != kvt::OutputMode::Ichitaro) return;
  const std::string atr = readFile(state.outputBaseName + ".ATR");
  const std::string ctl = readFile(state.outputBaseName + ".CTL");
  CHECK(atr.size() % 5 == 0);
  std::uint64_t covered = 0;
  for (std::size_t i = 0; i < atr.size(); i += 5) {
    CHECK(atr[i] == 0 && atr[i + 1] == 0 && atr[i + 2] == 0);
    CHECK(atr[i + 3] == 0 || static_cast<unsigned char>(atr[i + 3]) == 0xA0);
    CHECK(atr[i + 4] != 0);
    covered += static_cast<unsigned char>(atr[i + 4]);
  }
  CHECK(covered == text.size() - 1);
  CHECK(ctl.size() == 1796);
  std::uint32_t length = 0;
  for (int b = 3; b >= 0; --b) length = length << 8 | static_cast<unsigned char>(ctl[14 + b]);
  CHECK(length == text.size() - 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // One directory per process, named after it. libFuzzer's fork mode kills its
  // jobs without running atexit, so directories of processes that are gone
  // are removed here.
  const std::string prefix = "kvt-conversion-fuzz-";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string pid = name.substr(prefix.size());
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (!fs::exists("/proc/" + pid)) fs::remove_all(entry.path(), ec);
  }
  workDir = fs::temp_directory_path() / (prefix + std::to_string(getpid()));
  fs::remove_all(workDir, ec);
  fs::create_directories(workDir / "bin");
  // No hlb anywhere on PATH: no child process is ever started.
  setenv("PATH", (workDir / "bin").c_str(), 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  startDir = fs::current_path();
  // The conversion's messages go nowhere; libFuzzer reports on standard error.
  const int devNull = open("/dev/null", O_WRONLY);
  if (devNull < 0 || dup2(devNull, STDOUT_FILENO) < 0) std::abort();
  close(devNull);
  savedStdin = dup(STDIN_FILENO);
  if (savedStdin < 0) std::abort();
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(workDir, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const unsigned letters = data[0] | (data[1] & 0x1F) << 8;
  const int style = (data[1] >> 5) & 3;
  const char* inputName = kInputNames[data[2] & 15];
  const char* outputName = kOutputNames[data[2] >> 4];
  const std::uint8_t files = data[3];

  std::string_view rest(reinterpret_cast<const char*>(data + 4), size - 4);
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t sep = rest.find(std::string_view("\0\0\0", 3));
    parts.push_back(rest.substr(0, sep));
    if (sep == std::string_view::npos || parts.size() == 3) break;
    rest.remove_prefix(sep + 3);
  }

  if (chdir(workDir.c_str()) != 0) std::abort();
  clearWorkDir();
  if (files & 32) fs::create_directory(workDir / "sub");
  fs::create_directory(workDir / "my.dir");
  if (!(files & 8)) CHECK(writeFile(workDir / inputName, parts[0]) || !(files & 32));
  if (files & 16) {
    fs::create_directory(workDir / "KVT-B.TBL");
  } else if ((files & 1) && parts.size() > 1) {
    writeFile(workDir / "KVT-B.TBL", parts[1]);
  }
  if ((files & 2) && parts.size() > 2) writeFile(workDir / "KVT-M.TBL", parts[2]);

  std::string group;
  std::vector<std::string> switchTokens;
  for (int bit = 0; bit < 13; ++bit) {
    if (!(letters & (1u << bit))) continue;
    const char letter = kSwitchLetters[bit];
    switch (style) {
      case 0:
        group += letter;
        break;
      case 1:
        switchTokens.push_back(std::string("-") + letter);
        break;
      case 2:
        group += static_cast<char>(letter - 'A' + 'a');
        break;
      case 3:
        group += std::string("/") + letter;
        break;
    }
  }
  const bool standardInput = (files & 64) != 0;
  if (standardInput) {
    int fd = open(inputName, O_RDONLY);
    if (fd < 0) fd = open("/dev/null", O_RDONLY);
    if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) std::abort();
    close(fd);
  }
  std::vector<std::string> args;
  if (style == 0 && !group.empty()) args.push_back("-" + group);
  args.push_back(standardInput ? "-" : inputName);
  if (style == 2 && !group.empty()) args.push_back("-" + group);
  if (outputName != nullptr) args.push_back(outputName);
  if (files & 4) args.push_back("EXTRA");
  if (style == 3 && !group.empty()) args.push_back(group);
  for (const std::string& t : switchTokens) args.push_back(t);

  std::vector<char*> argv;
  std::string program = "kvt";
  argv.push_back(program.data());
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const int status = kvt::runKvt(static_cast<int>(args.size() + 1), argv.data());
  if (standardInput && dup2(savedStdin, STDIN_FILENO) < 0) std::abort();
  CHECK(status == 0 || status == 1);
  // Without an output name the text of "-" went to standard output.
  if (status == 0 && (!standardInput || outputName != nullptr)) checkOutputs(args, inputName);
  // No temporary file of a pre-conversion is left behind after a completed run.
  if (status == 0) CHECK(!fs::exists(workDir / "ZEPWA$$$.BRL"));
  if (chdir(startDir.c_str()) != 0) std::abort();
  return 0;
}

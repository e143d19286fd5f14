// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end tests of kvt under faults: full disks, missing directories, a
// broken hlb, damaged Shift-JIS, binary garbage and an interrupt. Each run must
// end with one clear message and its exit status, without a hang or a crash,
// and leave the files written before the fault intact.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace kvt {
namespace {

using test::RunResult;
using test::TempDir;
using Args = std::vector<std::string>;
using Files = std::vector<std::pair<std::string, std::string>>;  // name, bytes
using Names = std::vector<std::string>;

constexpr int kTimeoutSeconds = 30;

const std::string kKon = "\x82\xB1\x82\xF1";                                // こん
const std::string kKonnichiwa = kKon + "\x82\xC9\x82\xBF\x82\xCD";          // こんにちは
const std::string kKonnichiwaAttributes("\0\0\0\xA0\x0A\0\0\0\0\x02", 10);  // its .ATR

const std::string kStart = "変換開始\n";
const std::string kDiskFull = "\aディスクが一杯で書き込めません\n";
const std::string kNotFound = "\aファイルが見つかりません\n";
const std::string kGeneral = "\aエラーが発生しました\n";
// The line under a message that names what failed and why.
std::string because(const std::string& name, const std::string& cause) {
  return "kvt: " + name + ": " + cause + "\n";
}
const std::string kNoSpace = "No space left on device";
const std::string kHlbFailed = "hlb が変換できませんでした";
const std::string kNeither = "UTF-8 でもシフトJISでもありません";

// Runs kvt in `dir`, killing it if it takes longer than the tests allow.
RunResult kvt(const TempDir& dir, const Args& args, const std::vector<std::string>& env = {}) {
  test::Process process(KVT_EXE, args, dir.path(), env);
  return process.wait(kTimeoutSeconds);
}

struct FaultCase {
  const char* what;
  Files before;          // the working directory before the run
  Names fullDisk;        // names made symbolic links to /dev/full
  std::string hlbFault;  // when set, a broken hlb with this fault comes first on PATH
  Args args;
  int exitStatus;
  std::string out;
  std::string err;
  Files after;   // files that then hold exactly these bytes
  Names absent;  // names that must not exist
};

// ｺﾝ, then a lead byte with the trail byte 0x20 before ｺ, then ｺ.
const std::string kDamagedKana = "\xBA\xDD\r\n\x82\x20\xBA\r\n\xBA\r\n";
// A symbol table whose print text for LRU (ﾆﾁﾊ) is a lead byte with the trail byte 0x20.
const Files kDamagedPairTable = {{"KVT-B.TBL", "LRU\r\n\x82\x20\r\n"},
                                 {"in.brf", "[0\r\nLRU\r\n[0\r\n"}};

// clang-format off
const FaultCase kFaultCases[] = {
    // A text that cannot be written: no side files.
    {"batch-input text on a full disk", {{"in.brf", "[0LRU\r\n"}}, {"in.JXW"}, "",
     {"in.brf"}, 1, kStart, kDiskFull + because("in.JXW", kNoSpace), {}, {"in.ATR", "in.CTL"}},
    // The text is complete and closed before the side files are written; the
    // control file is not touched when the attribute file fails.
    {"attribute file on a full disk", {{"in.brf", "[0LRU\r\n"}, {"in.CTL", "old"}}, {"in.ATR"}, "",
     {"in.brf"}, 1, kStart, kDiskFull + because("in.ATR", kNoSpace),
     {{"in.JXW", kKonnichiwa + "\r\n\x1A"}, {"in.CTL", "old"}}, {}},
    {"control file on a full disk", {{"in.brf", "[0LRU\r\n"}}, {"in.CTL"}, "",
     {"in.brf"}, 1, kStart, kDiskFull + because("in.CTL", kNoSpace),
     {{"in.JXW", kKonnichiwa + "\r\n\x1A"}, {"in.ATR", kKonnichiwaAttributes}}, {}},
    // The output is created before "変換開始" is shown.
    {"output directory missing", {{"in.brf", "[0LRU\r\n"}}, {}, "",
     {"-T", "in.brf", "nodir/out.txt"}, 1, "",
     kNotFound + because("nodir/out.txt", "No such file or directory"), {{"in.brf", "[0LRU\r\n"}}, {"nodir"}},
    {"output directory named but missing", {{"in.brf", "[0LRU\r\n"}}, {}, "",
     {"in.brf", "nodir/"}, 1, "", kNotFound + because("nodir/in.JXW", "No such file or directory"), {{"in.brf", "[0LRU\r\n"}}, {"nodir"}},
    {"output directory that is a file", {{"in.brf", "[0LRU\r\n"}}, {}, "",
     {"-T", "in.brf", "in.brf/out.txt"}, 1, "",
     kNotFound + because("in.brf/out.txt", "Not a directory"), {{"in.brf", "[0LRU\r\n"}}, {}},
    // hlb's exit status is not examined: its missing output is what kvt reports.
    {"hlb crashes", {{"in.bse", "[0LRU\r\n"}}, {}, "crash",
     {"-T", "in.bse", "out.txt"}, 1, "", kNotFound + because("in.bse", kHlbFailed), {{"in.bse", "[0LRU\r\n"}},
     {"out.txt"}},
    {"hlb exits 0 without its output", {{"in.bse", "[0LRU\r\n"}}, {}, "silent",
     {"-T", "in.bse", "out.txt"}, 1, "", kNotFound + because("in.bse", kHlbFailed), {{"in.bse", "[0LRU\r\n"}},
     {"out.txt"}},
    {"hlb exits 0 without its output, two runs", {{"in.bse", "[0LRU\r\n"}}, {}, "silent",
     {"-L", "-T", "in.bse", "out.txt"}, 1, "", kNotFound + because("in.bse", kHlbFailed), {{"in.bse", "[0LRU\r\n"}},
     {"out.txt"}},
    // A damaged character stops the run when it is converted to the output's
    // form; the lines before it are in the output, without the 0x1A.
    {"damaged kana file, hiragana", {{"in.txt", kDamagedKana}}, {}, "",
     {"-Z", "-T", "in.txt"}, 1, kStart, kGeneral, {{"in.TXT", kKon + "\r\n"}}, {}},
    {"damaged kana file, half-width", {{"in.txt", kDamagedKana}}, {}, "",
     {"-Z", "-K", "in.txt"}, 1, kStart, kGeneral, {{"in.KAN", "\xBA\xDD\r\n"}}, {}},
    {"damaged kana file, batch input", {{"in.txt", kDamagedKana}}, {}, "",
     {"-Z", "in.txt"}, 1, kStart, kGeneral, {{"in.JXW", kKon + "\r\n"}}, {"in.ATR", "in.CTL"}},
    // A table that is neither Shift-JIS nor UTF-8 stops the run before any
    // file is opened, naming its first such line.
    {"damaged word list", {{"KVT-M.TBL", "\x82\xB1\r\n\x82\x20\r\n"}, {"in.brf", "[0LRU\r\n"}}, {}, "",
     {"-T", "in.brf"}, 1, "", kGeneral + because("KVT-M.TBL:2", kNeither), {}, {"in.TXT"}},
    {"damaged symbol pair, hiragana", kDamagedPairTable, {}, "",
     {"-T", "in.brf"}, 1, "", kGeneral + because("KVT-B.TBL:2", kNeither), {}, {"in.TXT"}},
    {"damaged symbol pair, half-width", kDamagedPairTable, {}, "",
     {"-K", "in.brf"}, 1, "", kGeneral + because("KVT-B.TBL:2", kNeither), {}, {"in.KAN"}},
};
// clang-format on

TEST(FaultsEndToEndTest, OneMessageAndTheFilesBeforeTheFaultIntact) {
  ASSERT_EQ(access("/dev/full", W_OK), 0) << "needs /dev/full";
  for (const FaultCase& row : kFaultCases) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    for (const auto& [name, bytes] : row.before) dir.write(name, bytes);
    for (const std::string& name : row.fullDisk) {
      ASSERT_EQ(symlink("/dev/full", dir.file(name).c_str()), 0);
    }
    TempDir bin;
    std::vector<std::string> env;
    if (!row.hlbFault.empty()) {
      bin.write("hlb", test::readFile(test::sourcePath("tests/fake_hlb/hlb_broken")));
      ASSERT_EQ(chmod(bin.file("hlb").c_str(), 0755), 0);
      env = {"PATH=" + bin.path() + ":" + test::currentPath(), "FAKE_HLB_FAULT=" + row.hlbFault};
    }
    const RunResult r = kvt(dir, row.args, env);
    EXPECT_EQ(r.exitStatus, row.exitStatus);
    EXPECT_EQ(r.out, row.out);
    EXPECT_EQ(r.err, row.err);
    for (const auto& [name, bytes] : row.after) {
      ASSERT_TRUE(dir.exists(name)) << name;
      EXPECT_EQ(dir.read(name), bytes) << name;
    }
    for (const std::string& name : row.absent) EXPECT_FALSE(dir.exists(name)) << name;
    // The run's temporary directory goes on every way out.
    for (const std::string& name : dir.names()) EXPECT_FALSE(name.starts_with("ZEPWA")) << name;
  }
}

// The text bytes that the records of an attribute file cover.
std::size_t attributeBytes(const std::string& attributes) {
  std::size_t total = 0;
  for (std::size_t at = 4; at < attributes.size(); at += 5) {
    total += static_cast<unsigned char>(attributes[at]);
  }
  return total;
}

struct GarbageCase {
  const char* what;
  std::string input;
  int exitStatus;  // 0: a completed run; 1: the general message
};

// `size` bytes from a fixed seed, each drawn by `pick` from one value of the
// generator; the end-of-file byte 0x1A is left out, so that all of it is read.
template <typename Pick>
std::string randomBytes(std::size_t size, Pick pick) {
  std::mt19937 generator(20240611);
  std::string bytes;
  while (bytes.size() < size) {
    const std::string next = pick(generator());
    if (next != "\x1A") bytes += next;
  }
  return bytes;
}

std::vector<GarbageCase> garbageCases() {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  // From 0x1B on, so that 0x1A comes last and every byte is read.
  const std::string everyByteEofLast = everyByte.substr(0x1B) + everyByte.substr(0, 0x1B);
  const std::size_t kSize = 64 * 1024;
  return {
      // Control bytes only: 0x1A ends the file.
      {"every byte value in order", everyByte, 0},
      // 0xFC followed by 0xFD is a damaged character.
      {"every byte value, 0x1A last", everyByteEofLast, 1},
      // Lead bytes with damaged trail bytes from the first line on.
      {"random bytes", randomBytes(kSize, [](unsigned v) { return std::string(1, char(v)); }), 1},
      // Nothing in the translation can fail on single bytes.
      {"random ASCII",
       randomBytes(kSize, [](unsigned v) { return std::string(1, char(v & 0x7F)); }), 0},
      {"random cells and line ends",
       randomBytes(kSize,
                   [](unsigned v) {
                     v %= 72;
                     return v < 64 ? std::string(1, char(0x20 + v)) : std::string("\r\n");
                   }),
       0},
  };
}

TEST(FaultsEndToEndTest, BinaryGarbageAsNabccInput) {
  struct Output {
    Args args;
    std::string name;
    std::string done;
  };
  const Output outputs[] = {
      {{"-T", "in.brf"}, "in.TXT", "ひらがなテキストファイルを作成しました\n"},
      {{"-K", "in.brf"}, "in.KAN", "半角カタカナファイルを作成しました\n"},
      {{"in.brf"}, "in.JXW", "一太郎一括入力ファイルを作成しました\n"},
  };
  for (const GarbageCase& row : garbageCases()) {
    for (const Output& output : outputs) {
      SCOPED_TRACE(std::string(row.what) + ", " + output.name);
      TempDir dir;
      dir.write("in.brf", row.input);
      const RunResult r = kvt(dir, output.args);
      ASSERT_EQ(r.exitStatus, row.exitStatus);
      const bool ichitaro = output.name == "in.JXW";
      ASSERT_TRUE(dir.exists(output.name));
      const std::string text = dir.read(output.name);
      if (r.exitStatus == 0) {
        EXPECT_EQ(r.out, kStart + output.done);
        // Garbage is full of doubtful spots: standard error holds their report alone.
        EXPECT_TRUE(r.err.empty() || r.err.ends_with(" か所あります\n")) << r.err.substr(0, 200);
        for (std::size_t at = 0; at < r.err.size(); at = r.err.find('\n', at) + 1) {
          ASSERT_TRUE(r.err.compare(at, 5, "kvt: ") == 0) << r.err.substr(at, 200);
        }
        ASSERT_GE(text.size(), 3u);
        EXPECT_EQ(text.substr(text.size() - 3), "\r\n\x1A");
        if (ichitaro) {
          EXPECT_EQ(attributeBytes(dir.read("in.ATR")), text.size() - 1);
          const std::string control = dir.read("in.CTL");
          ASSERT_EQ(control.size(), 1796u);
          const std::size_t length = text.size() - 1;
          EXPECT_EQ(control.substr(14, 4),
                    std::string({char(length & 0xFF), char(length >> 8 & 0xFF),
                                 char(length >> 16 & 0xFF), char(length >> 24 & 0xFF)}));
        }
      } else {
        EXPECT_EQ(r.out, kStart);
        EXPECT_EQ(r.err, kGeneral);
        // The damage is in the first line: nothing was written before it.
        EXPECT_EQ(text, "");
        EXPECT_FALSE(dir.exists("in.ATR"));
        EXPECT_FALSE(dir.exists("in.CTL"));
      }
    }
  }
}

// SIGINT while kvt works through a large input: the run stops between lines
// with the abort message, and the output holds whole lines without the 0x1A.
TEST(FaultsEndToEndTest, InterruptDuringALargeConversion) {
  TempDir dir;
  // More lines than a short document has, so that they are written while the
  // rest is read; more output than one buffer holds.
  const int kLines = 200000;
  std::string lines;
  for (int i = 0; i < kLines; ++i) lines += "[0LRU\r\n";
  dir.write("in.brf", lines);
  // The file goes on as a hole of NUL bytes, which the reading rule drops: kvt
  // is still reading when the signal comes, however fast it is.
  ASSERT_EQ(
      truncate(dir.file("in.brf").c_str(), static_cast<off_t>(lines.size()) + (off_t{1} << 36)), 0);
  test::Process process(KVT_EXE, {"-T", "in.brf", "out.txt"}, dir.path());
  // Wait for the first lines to reach the file.
  struct stat st {};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kTimeoutSeconds);
  while ((stat(dir.file("out.txt").c_str(), &st) != 0 || st.st_size == 0) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  process.signal(SIGINT);
  const RunResult r = process.wait(kTimeoutSeconds);
  EXPECT_EQ(r.exitStatus, 130);
  EXPECT_EQ(r.out, kStart);
  EXPECT_EQ(r.err, "処理を中断します\n");
  const std::string out = dir.read("out.txt");
  const std::string line = kKonnichiwa + "\r\n";
  ASSERT_FALSE(out.empty());
  ASSERT_EQ(out.size() % line.size(), 0u) << out.size();
  std::string whole;
  for (std::size_t i = 0; i < out.size() / line.size(); ++i) whole += line;
  EXPECT_EQ(out, whole);
}

}  // namespace
}  // namespace kvt

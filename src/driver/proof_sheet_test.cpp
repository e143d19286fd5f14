// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/proof_sheet.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "e2e_support.h"
#include "text/sjis_to_utf8.h"

namespace kvt {
namespace {

// Five empty lines after text: the three after the second are dropped.
constexpr std::string_view kSpotInput = "A B\r\n\r\n\r\n\r\n\r\n\r\nC<D&\r\n";

// Runs the built program with a proof file requested and checks the resulting HTML page as text,
// then through an HTML checker and a browser when these are installed. Most tests go through
// sheetOf, which writes the input to a temporary directory, converts it there and returns the
// page, while the converted text stays beside it for comparison. Rows are found by their id, L
// plus the input line's number, so the line splitting here must number lines as the program does.
// One test bypasses the program and calls the command line parser directly.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Only text ended by CR LF becomes a line: "A\r\n\r\nB" gives "A" and "", and the unfinished "B"
  // is left out.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search resumes one byte after each hit, so overlapping matches count: "aa" occurs twice in
  // "aaa".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The sheet of `input` (as in.brf), made beside the text output out.TXT.
std::string sheetOf(const test::TempDir& dir, std::string_view input) {
  dir.write("in.brf", input);
  // The names are relative, so the run takes place inside the temporary directory and all its
  // files land there. The output is named "out", and the extension .TXT is added by the run.
  const test::RunResult r =
      test::runProgram(KVT_EXE, {"-T", "in.brf", "out", "--proof", "in.html"}, dir.path());
  // A non-fatal check, since Google Test's ASSERT macros cannot be used in a function that returns
  // a value.
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  return dir.read("in.html");
}

// A program on PATH, or empty; under CI a missing one fails the test.
std::string tool(const std::string& name) {
  // The first directory holding an executable of that name wins.
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    const std::string path = std::string(dir) + "/" + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  // The failure is recorded without ending the function. Callers still get the empty path and skip
  // the rest of their test, but the recorded failure stands.
  const char* ci = std::getenv("CI");
  if (ci != nullptr && std::string(ci) == "true") ADD_FAILURE() << name << " is missing";
  return {};
}

TEST(ProofSheet, ShowsEveryLineOfTheSampleAndLeavesTheOutputAsItWas) {
  test::TempDir dir;
  const std::string brf = test::readFile(test::sourcePath("examples/sample.brf"));
  const std::string sheet = sheetOf(dir, brf);
  const std::string print = dir.read("out.TXT");
  // A second run without the proof option gives the reference: making the sheet must not change a
  // byte of the converted text.
  ASSERT_EQ(test::runProgram(KVT_EXE, {"-T", "in.brf", "plain"}, dir.path()).exitStatus, 0);
  EXPECT_EQ(print, dir.read("plain.TXT"));

  EXPECT_TRUE(sheet.starts_with("<!DOCTYPE html><html lang=\"ja\">"));
  // Neither a script nor a src attribute may appear, as the page has to work as a single file.
  EXPECT_EQ(sheet.find("<script"), std::string::npos);
  EXPECT_EQ(sheet.find("src="), std::string::npos);
  const std::vector<std::string> lines = linesOf(brf);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // The closing bracket keeps L1 from matching L10. It also demands a row without a class, so a
    // line marked as doubtful would fail here.
    const std::string id = "<tr id=L" + std::to_string(k + 1) + ">";
    const std::size_t row = sheet.find(id);
    // Fatal, because the searches below start at this row and would have no valid starting point
    // without it.
    ASSERT_NE(row, std::string::npos) << id;
    const std::string cells = unicodeBrailleOf(lines[k]);
    // Each byte is one cell, so the byte count of the line is the cell count expected in the <i>
    // element.
    EXPECT_NE(sheet.find(cells + "<i>" + std::to_string(lines[k].size()) + "</i>", row),
              std::string::npos)
        << id;
  }
  // The text output is Shift-JIS and the sheet UTF-8, so each written line is converted before it
  // is looked for.
  SjisToUtf8 toUtf8;
  for (const std::string& line : linesOf(print)) {
    EXPECT_NE(sheet.find(toUtf8.convert(line)), std::string::npos) << toUtf8.convert(line);
  }
  // No spot: nothing is folded away.
  EXPECT_NE(sheet.find("<details open>"), std::string::npos);
  // The exact list of names also proves that no temporary file was left in the directory.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"in.brf", "in.html", "out.TXT", "plain.TXT"}));
}

TEST(ProofSheet, MarksAndListsEverySpot) {
  test::TempDir dir;
  const std::string sheet = sheetOf(dir, kSpotInput);
  const std::string label(spotKindLabel(DoubtfulSpot::Kind::BlankLineDropped));
  // The summary: the count of the kind, and one entry linking to each line.
  EXPECT_NE(sheet.find("<th scope=row>" + label + "</th><td>3</td>"), std::string::npos);
  for (int line : {4, 5, 6}) {
    const std::string n = std::to_string(line);
    EXPECT_EQ(count(sheet, "<a href=\"#L" + n + "\">"), 1u) << line;
    EXPECT_EQ(count(sheet, "<tr id=L" + n + " class=w>"), 1u) << line;
  }
  EXPECT_EQ(count(sheet, "<p class=s>\xE2\x9A\xA0 " + label), 3u);
  EXPECT_LT(sheet.find("href=\"#L4\""), sheet.find("<tr id=L4"));
  // The lines without spots are folded away, and the input is escaped.
  EXPECT_NE(sheet.find("<details     ><summary>"), std::string::npos);
  // Both special characters of the last line must appear as entities, and the raw form must be
  // nowhere in the page.
  EXPECT_NE(sheet.find("<td class=n>C&lt;D&amp;</td>"), std::string::npos);
  EXPECT_EQ(sheet.find("C<D"), std::string::npos);
  // A value outside the enumeration must still get the general label.
  EXPECT_EQ(spotKindLabel(static_cast<DoubtfulSpot::Kind>(999)), "\xE8\xA6\x81\xE7\xA2\xBA\xE8\xAA\x8D");
}

TEST(ProofSheet, FailedRunLeavesNoSheet) {
  test::TempDir dir;
  // An earlier sheet is put in place first, to show that a failed run neither replaces nor removes
  // it.
  dir.write("in.html", "old");
  dir.write("in.brf", kSpotInput);
  // The writing of the output fails.
  const test::RunResult r =
      test::runProgram(KVT_EXE, {"-T", "in.brf", "/dev/full", "--proof=in.html"}, dir.path());
  EXPECT_NE(r.exitStatus, 0);
  EXPECT_EQ(dir.read("in.html"), "old");
  // Temporary names start with the sheet's own name and a dot, so none of these may remain.
  for (const std::string& name : dir.names()) EXPECT_EQ(name.find("in.html."), std::string::npos) << name;
}

TEST(ProofSheet, ProofOptionTakesAFile) {
  const TokenRules rules{false, nullptr};
  // The separate form takes the next argument as its value.
  EXPECT_EQ(parseCommandTail({"a", "--proof", "p.html"}, rules).proofFile, "p.html");
  // In the joined form everything after the equals sign is the name, spaces included, and the
  // argument after it remains an ordinary file.
  const CommandLine joined = parseCommandTail({"--proof=p q.html", "a"}, rules);
  EXPECT_EQ(joined.proofFile, "p q.html");
  EXPECT_EQ(joined.fileArguments, std::vector<std::string>{"a"});
  // As the last argument the option has no value to take, which is reported as a bad option that
  // needs one.
  const CommandLine missing = parseCommandTail({"a", "--proof"}, rules);
  EXPECT_EQ(missing.badOption, "--proof");
  EXPECT_TRUE(missing.badOptionNeedsValue);
}

// Both sheets are valid HTML to Debian's tidy.
TEST(ProofSheet, TidyFindsNoError) {
  const std::string tidy = tool("tidy");
  if (tidy.empty()) GTEST_SKIP() << "tidy is not installed";
  const std::string sample = test::readFile(test::sourcePath("examples/sample.brf"));
  // The sample gives a sheet without spots and kSpotInput one with marked and folded lines, so
  // both layouts are checked, each in a fresh directory.
  for (std::string_view input : {std::string_view(sample), kSpotInput}) {
    test::TempDir dir;
    sheetOf(dir, input);
    const test::RunResult r = test::runProgram(tidy, {"-errors", "-quiet", "in.html"}, dir.path());
    // tidy exits with 1 for warnings and 2 for errors, so zero rules out both.
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
}

// The sample's sheet in a real browser: it loads without a console message
// and its screenshot is no blank page.
TEST(ProofSheet, BrowserRendersTheSampleSheet) {
  const std::string chromium = tool("chromium");
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed";
  test::TempDir dir;
  sheetOf(dir, test::readFile(test::sourcePath("examples/sample.brf")));
  // The browser profile lives in the temporary directory, so the run neither reads nor changes the
  // user's own.
  std::vector<std::string> args = {"--headless", "--disable-gpu", "--no-first-run",
                                   "--disable-background-networking", "--disable-component-update",
                                   "--disable-sync", "--user-data-dir=" + dir.file("profile"),
                                   "--enable-logging=stderr", "--v=0",
                                   "--screenshot=" + dir.file("sheet.png"),
                                   "--window-size=1200,1600"};
  // Chromium refuses to start as root while its sandbox is on.
  if (geteuid() == 0) args.push_back("--no-sandbox");
  args.push_back("file://" + dir.file("in.html"));
  const test::RunResult r = test::runProgram(chromium, args, dir.path());
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  // Console messages are logged as lines with "CONSOLE(line)".
  EXPECT_EQ(r.err.find(":CONSOLE"), std::string::npos) << r.err;
  const std::string png = dir.read("sheet.png");
  ASSERT_TRUE(png.starts_with("\x89PNG\r\n\x1A\n"));
  // A blank page of this size compresses to a few kilobytes.
  EXPECT_GT(png.size(), 15000u);
}

}  // namespace
}  // namespace kvt

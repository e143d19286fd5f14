// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/driver.h"

#include <sys/stat.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <clocale>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver/abort_signal.h"
#include "driver/command_line.h"
#include "driver/console.h"
#include "driver/line_pipeline.h"
#include "driver/line_reader.h"
#include "driver/messages.h"
#include "driver/naming.h"
#include "driver/run_state.h"
#include "converter/settings.h"
#include "driver/input_kind.h"
#include "driver/pre_conversion.h"
#include "driver/same_file.h"
#include "driver/standard_streams.h"
#include "driver/table_files.h"
#include "driver/temp_directory.h"
#include "input/symbol_substitution.h"
#include "output/ichitaro_files.h"
#include "output/line_shaping.h"
#include "output/output_file.h"
#include "text/kvt_error.h"
#include "text/line_buffer.h"
#include "text/sjis.h"
#include "translate/code_tables.h"
#include "translate/space_cut.h"
#include "translate/word_list.h"
#include "input/line_cleanup.h"

namespace kvt {

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailure = 1;
constexpr int kExitSignalBase = 128;  // an abort exits with 128 + the signal

// Standard input spooled for hlb, in the run's temporary directory.
constexpr const char* kSpooledInputFile = "ZEPWA$$$.IN";

// Indented lines of 4 to 12 bytes of white space take continuation lines.
constexpr long kMinJoinIndent = 4;
constexpr long kMaxJoinIndent = 12;
// At most this many consecutive empty translated lines are written.
constexpr long kMaxBlankLines = 2;

constexpr std::string_view kEndOfFileByte = "\x1A";

bool pathExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// One run of the program: the records that live for the whole run and the
// files it has open.
class Run {
 public:
  Run(Console& console, bool utf8Locale, int workers)
      : console_(console), utf8Locale_(utf8Locale), workers_(workers) {}

  // Start-up, conversion and finishing; the error trap around them.
  int execute(const std::vector<std::string>& args);

 private:
  int startAndConvert(const std::vector<std::string>& args);
  // A refusal of the command line: the message, then the line naming what.
  int refuse(std::string_view message, const std::string& name, std::string_view cause);
  int refuseStreams();
  void takeStandardInput();
  void refuseOutputOverInput(const std::string& readFile, bool standardInput) const;
  void noteInputFailure(KvtError& e) const;
  void convert();
  void readCleanLine(SjisString& line);
  void joinContinuationLines(bool& ruledChecked);
  // Writes one output line (the batch-input runs, the echo).
  void writeLine(SjisString& line);
  void finish();

  Console& console_;
  bool utf8Locale_;
  int workers_;  // threads that translate lines beside the reading one
  ConversionSettings settings_;
  RunState state_;
  SymbolPairTable pairTable_;
  WordList wordList_;
  AttributeRunList runList_;
  std::string controlTemplate_;
  std::optional<LineReader> input_;
  std::optional<OutputFile> output_;
  TemporaryDirectory temporaryDirectory_;
  StandardInputHead inputHead_;  // what was read of standard input to look at it
  LineReader::InterruptCheck onInterrupt_ = [] { checkAbort(); };
};

int Run::execute(const std::vector<std::string>& args) {
  AbortTrap abortTrap;
  try {
    return startAndConvert(args);
  } catch (const KvtError& e) {
    // Files are closed as they stand: what was written stays, nothing is added.
    output_.reset();
    input_.reset();
    if (e.code() == kErrAborted) {
      console_.failure(kMsgAbort, false);
      return kExitSignalBase + abortSignal();
    }
    console_.failure(errorMessage(e.code()), true);
    if (!e.subject().empty()) console_.failureDetail(e.subject(), e.cause(), e.systemError());
    return kExitFailure;
  } catch (const std::exception&) {
    // Out of memory and the like: the general message.
    output_.reset();
    input_.reset();
    console_.failure(errorMessage(kErrGeneral), true);
    return kExitFailure;
  }
}

// The start-up steps run in a fixed order; an abort is taken between them.
int Run::startAndConvert(const std::vector<std::string>& args) {
  controlTemplate_ = buildControlTemplate();
  checkAbort();
  loadBuiltInPairs(pairTable_);
  console_.hideCursor();
  checkAbort();
  loadSymbolPairFile(kSymbolPairFileName, pairTable_, onInterrupt_);
  checkAbort();
  loadWordListFile(kWordListFileName, wordList_, onInterrupt_);
  checkAbort();

  state_.preConverted = false;
  settings_ = ConversionSettings{};
  const CommandLine commandLine = parseCommandTail(args, {utf8Locale_, pathExists});
  applySwitches(commandLine.switchText, settings_);
  if (!commandLine.badOption.empty()) {
    return refuse(kMsgBadOption, commandLine.badOption,
                  commandLine.badOptionHasValue ? kCauseOptionTakesNoValue : kCauseUnknownOption);
  }
  if (commandLine.request == LongOptionRequest::Help) {
    for (std::string_view line : kUsageScreen) console_.message(line);
    for (std::string_view line : kUsageScreenOwnOptions) console_.message(line);
    return kExitDone;
  }
  if (commandLine.request == LongOptionRequest::Version) {
    console_.message(kMsgVersion);
    return kExitDone;
  }
  if (commandLine.tooManyParameters) {
    console_.failure(kMsgTooMany, true);
    return kExitFailure;
  }
  if (commandLine.fileArguments.empty()) {
    for (std::string_view line : kUsageScreen) console_.message(line);
    for (std::string_view line : kUsageScreenOwnOptions) console_.message(line);
    return kExitDone;
  }
  state_.userInputFileName = commandLine.fileArguments[0];
  state_.inputFileName = commandLine.fileArguments[0];
  state_.outputBaseName = commandLine.fileArguments.size() > 1 ? commandLine.fileArguments[1] : "";
  state_.standardInput = state_.userInputFileName == kStandardStreamName;
  state_.outputTarget =
      outputTargetFor(state_.userInputFileName, state_.outputBaseName, isDeviceOutputName);
  deriveFileNames(state_, settings_);
  if (const int refused = refuseStreams(); refused != kExitDone) return refused;
  // Standard output carries the text alone, however it was named.
  if (state_.outputTarget == OutputTarget::StandardOutput ||
      (state_.outputTarget == OutputTarget::Device && isStandardOutput(state_.outputBaseName))) {
    console_.messagesToStandardError();
  }
  checkAbort();

  refuseOutputOverInput(state_.userInputFileName, state_.standardInput);
  if (state_.standardInput) takeStandardInput();
  if (settings_.inputKind == InputKind::Auto || settings_.inputKind == InputKind::Convert) {
    prepareInput(state_, settings_, onInterrupt_,
                 [this](const char* name) { return temporaryDirectory_.file(name); });
    if (state_.preConverted) refuseOutputOverInput(state_.inputFileName, false);
  }
  checkAbort();

  try {
    convert();
  } catch (KvtError& e) {
    noteInputFailure(e);
    throw;
  }
  finish();
  return kExitDone;
}

int Run::refuse(std::string_view message, const std::string& name, std::string_view cause) {
  console_.failure(message, true);
  console_.failureDetail(name, cause, 0);
  return kExitFailure;
}

// Standard output and devices take the text only, never the three files of
// the batch-input document; a FIFO or device cannot be both ends of a run.
int Run::refuseStreams() {
  const std::string& output = state_.outputBaseName;
  if (state_.outputTarget != OutputTarget::File && settings_.outputMode == OutputMode::Ichitaro) {
    return refuse(kMsgBatchInputToStream, output, kCauseChooseTextOutput);
  }
  if (sameNamedDevice({state_.userInputFileName, state_.standardInput},
                      {output, state_.outputTarget == OutputTarget::StandardOutput})) {
    return refuse(kMsgSameDevice, output, kCauseSameAsInput);
  }
  return kExitDone;
}

// Standard input is Braille cells unless a switch says otherwise, or unless it
// begins with Unicode Braille, which goes through hlb as with switch B. hlb
// reads only files, so then it is copied to the run's temporary directory.
void Run::takeStandardInput() {
  if (isatty(STDIN_FILENO) == 1) console_.failure(kMsgReadingTerminal, false);
  if (settings_.inputKind == InputKind::Auto) {
    inputHead_ = peekStandardInput(kUnicodeBrailleTestBytes, onInterrupt_);
    settings_.inputKind = isUnicodeBrailleText(inputHead_.bytes, inputHead_.whole)
                              ? InputKind::Convert
                              : InputKind::Nabcc;
  }
  if (settings_.inputKind == InputKind::Convert) {
    const std::string spool = temporaryDirectory_.file(kSpooledInputFile);
    spoolStandardInput(spool, onInterrupt_, inputHead_);
    inputHead_ = {};
    state_.inputFileName = spool;
  }
}

// A failure of reading names the input, as the user gave it.
void Run::noteInputFailure(KvtError& e) const {
  if (e.code() == kErrAborted || !e.subject().empty()) return;
  if (e.code() == kErrReadPastEnd) {
    e.because(kCauseNoLineLeft);
  } else if (e.systemError() == 0) {
    return;  // a fault of the text, not of a file
  }
  e.concerning(state_.userInputFileName);
}

// The output, or a side file of the batch-input document, must never be the
// file that is read: it would be truncated before it was read.
void Run::refuseOutputOverInput(const std::string& readFile, bool standardInput) const {
  std::vector<StreamEnd> written = {
      {outputFileName(state_), state_.outputTarget == OutputTarget::StandardOutput}};
  if (settings_.outputMode == OutputMode::Ichitaro) {
    written.push_back({attributeFileName(state_.outputBaseName)});
    written.push_back({controlFileName(state_.outputBaseName)});
  }
  for (const StreamEnd& end : written) {
    if (sameRegularFile({readFile, standardInput}, end)) {
      throw KvtError(kErrGeneral, end.name + " is the input file")
          .concerning(end.name)
          .because(kCauseSameAsInput);
    }
  }
}

void Run::convert() {
  state_.foreignQuoteCarry = false;
  state_.lookaheadLine.clear();
  state_.lookaheadPending = false;
  state_.greekCellOrder =
      settings_.outputMode == OutputMode::HalfKatakana ? "" : std::string(kGreekCellOrder);
  if (state_.standardInput && state_.inputFileName == kStandardStreamName) {
    input_.emplace(duplicateStandardStream(STDIN_FILENO), inputHead_.bytes, inputHead_.whole,
                   onInterrupt_);
    inputHead_ = {};
  } else {
    input_.emplace(state_.inputFileName, onInterrupt_);
  }
  if (state_.outputTarget == OutputTarget::StandardOutput) {
    output_.emplace(duplicateStandardStream(STDOUT_FILENO), state_.outputBaseName);
  } else {
    output_.emplace(outputFileName(state_), OutputFile::Creation::Replace, onInterrupt_);
  }
  console_.message(kMsgStart);
  runList_ = AttributeRunList{};

  // Translated lines reach the output in input order, whichever thread made
  // them; without per-line work they go out many lines at once.
  LineOutput lines;
  lines.lineByLine = settings_.outputMode == OutputMode::Ichitaro || settings_.screenEcho;
  lines.line = [this](SjisString& line) { writeLine(line); };
  lines.text = [this](std::string_view text) { output_->write(text); };
  LinePipeline::Limits limits;
  limits.workers = workers_;
  LinePipeline pipeline(settings_, pairTable_, wordList_, state_.greekCellOrder,
                        state_.foreignQuoteCarry, kMaxBlankLines, std::move(lines), limits);
  const bool translated =
      state_.preConverted || settings_.inputKind == InputKind::Nabcc;
  // Lines of a slow input are written (and echoed) as they come.
  struct IdleHookGuard {
    LineReader& input;
    ~IdleHookGuard() { input.setIdleHook(nullptr); }
  } idleHookGuard{*input_};
  input_->setIdleHook([&pipeline] { pipeline.handOut(); });
  try {
    do {
      checkAbort();
      // The lines are read into the same strings each time, so that their
      // capacity is reused; the look-ahead line is taken by a swap.
      bool ruledChecked = true;
      if (state_.lookaheadPending) {
        std::swap(state_.inputLine, state_.lookaheadLine);
        state_.lookaheadLine.clear();
        state_.lookaheadPending = false;
      } else if (translated) {
        // The ruled-line test is left to the pipeline unless joining needs it.
        input_->readLine(state_.inputLine);
        ruledChecked = false;
      } else {
        readCleanLine(state_.inputLine);
      }
      if (translated) {
        joinContinuationLines(ruledChecked);
        pipeline.push(state_.inputLine, ruledChecked);
      } else {
        // Written as read.
        if (settings_.cutSpaces) applySpaceCut(state_.inputLine, settings_.outputMode);
        writeLine(state_.inputLine);
      }
      // A long line's buffer is not kept for the next line.
      clearLineBuffer(state_.inputLine);
    } while (!input_->atEnd() || state_.lookaheadPending);
    pipeline.flush();
  } catch (...) {
    // What was read before a failure or an abort is written, as it would have
    // been line by line; nothing is after a failure of the pipeline itself.
    pipeline.flush();
    throw;
  }
}

// The next line of the input, emptied when it is a ruled line (clearRuledLine).
void Run::readCleanLine(SjisString& line) {
  input_->readLine(line);
  if (isRuledLine(line)) line.clear();
}

// A heading indented by 4 to 12 takes the lines after it that are indented 2 or
// 4 deeper than it; the first other line is kept as the next line to process.
// A heading is first emptied if it is a ruled line, which it then marks checked.
void Run::joinContinuationLines(bool& ruledChecked) {
  const long indent = indentation(state_.inputLine);
  if (indent < kMinJoinIndent || indent > kMaxJoinIndent) return;
  if (!ruledChecked) {
    ruledChecked = true;
    if (isRuledLine(state_.inputLine)) {
      state_.inputLine.clear();
      return;
    }
  }
  for (;;) {
    if (input_->atEnd()) {
      state_.lookaheadPending = false;
      return;
    }
    checkAbort();
    readCleanLine(state_.lookaheadLine);
    const long deeper = indentation(state_.lookaheadLine) - indent;
    if (deeper != 2 && deeper != 4) {
      state_.lookaheadPending = true;
      return;
    }
    state_.inputLine.append(static_cast<std::size_t>(deeper / 2), ' ');
    state_.inputLine += trimLeftView(state_.lookaheadLine);
    state_.lookaheadLine.clear();
    state_.lookaheadPending = false;
  }
}

void Run::writeLine(SjisString& line) {
  if (settings_.outputMode == OutputMode::Ichitaro) shapeOutputLine(line, runList_);
  output_->write(line);
  output_->write(kOutputLineEnd);
  if (settings_.screenEcho) console_.message(line);
}

void Run::finish() {
  checkAbort();
  // Standard output and devices get the text alone.
  if (state_.outputTarget == OutputTarget::File) output_->write(kEndOfFileByte);
  output_->close();
  output_.reset();
  input_->close();
  input_.reset();
  if (settings_.outputMode == OutputMode::Ichitaro) {
    const std::int64_t textLength = writeAttributeFile(state_.outputBaseName, runList_);
    writeControlFile(state_.outputBaseName, controlTemplate_, textLength);
  }
  temporaryDirectory_.remove();
  state_.preConverted = false;
  console_.message(completionMessage(settings_.outputMode));
}

}  // namespace

int runKvt(int argc, char** argv) { return runKvt(argc, argv, workerThreadsForThisMachine()); }

int runKvt(int argc, char** argv, int workerThreads) {
  occupyClosedStandardStreams();
#ifdef __GLIBC__
  // Buffers of 1 MB and more (those of long lines) are mapped and unmapped
  // whole, so that a freed one goes back to the system at once. Otherwise
  // glibc raises its mapping threshold to the size of the first one freed and
  // keeps the later ones in its heap, resident beside the next line's buffers.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kKeptLineCapacity));
#endif
  std::setlocale(LC_CTYPE, "");
  // The system's texts of the causes of failures, in the user's language.
  std::setlocale(LC_MESSAGES, "");
  Console console(consoleEncodingFromLocale());
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // In a UTF-8 locale the command line is UTF-8 too; elsewhere it is taken as
  // Shift-JIS like the rest of the program's text.
  Run run(console, localeIsUtf8(), workerThreads);
  return run.execute(args);
}

}  // namespace kvt

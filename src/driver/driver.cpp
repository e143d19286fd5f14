// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/driver.h"

#include <sys/stat.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <clocale>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "converter/public_error.h"
#include "driver/switches.h"
#include "driver/abort_signal.h"
#include "driver/command_line.h"
#include "driver/console.h"
#include "driver/input_kind.h"
#include "driver/messages.h"
#include "driver/naming.h"
#include "driver/pre_conversion.h"
#include "driver/progress_line.h"
#include "driver/proof_sheet.h"
#include "driver/run_state.h"
#include "driver/spot_report.h"
#include "driver/same_file.h"
#include "driver/standard_streams.h"
#include "driver/temp_directory.h"
#include "kvt/kvt.h"
#include "text/kvt_error.h"
#include "text/utf8_codec.h"

namespace kvt {

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailure = 1;
constexpr int kExitSignalBase = 128;  // an abort exits with 128 + the signal

// The table files of the working directory. The user dictionary serves
// kanji-kana print alone: without M it is not read at all.
constexpr const char* kSymbolPairFileName = "KVT-B.TBL";
constexpr const char* kWordListFileName = "KVT-M.TBL";
constexpr const char* kUserDictionaryFileName = "KVT-D.TBL";

// The batch-input document's side files: the output's base name with these.
constexpr const char* kAttributeFileExtension = ".ATR";
constexpr const char* kControlFileExtension = ".CTL";

// Buffers from this size up (those of long lines, which the library does not
// keep from line to line) are mapped and unmapped whole.
constexpr int kMmapThreshold = 1 << 20;

// Standard input spooled for hlb, in the run's temporary directory.
constexpr const char* kSpooledInputFile = "ZEPWA$$$.IN";

bool pathExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The converter's options for the switches and what the input turned out to be.
Options optionsOf(const Switches& settings, bool preConverted) {
  Options options;
  if (!preConverted && settings.inputKind != InputKind::Nabcc) {
    options.input = Options::Input::Print;  // copied as read
  } else if (settings.kanaInput) {
    options.input = Options::Input::Kana;
  } else if (settings.inputKind == InputKind::Nabcc) {
    options.input = Options::Input::Nabcc;
  } else {
    options.input = Options::Input::PreConverted;
  }
  switch (settings.outputMode) {
    case OutputMode::Ichitaro:
      options.output = Options::Output::Ichitaro;
      break;
    case OutputMode::HiraganaText:
      options.output = Options::Output::HiraganaText;
      break;
    case OutputMode::HalfKatakana:
      options.output = Options::Output::HalfKatakana;
      break;
  }
  switch (settings.halfWidthMode) {
    case HalfWidthMode::None:
      options.halfWidth = Options::HalfWidth::None;
      break;
    case HalfWidthMode::DigitsOnly:
      options.halfWidth = Options::HalfWidth::DigitsOnly;
      break;
    case HalfWidthMode::AlphanumericsAndSymbols:
      options.halfWidth = Options::HalfWidth::AlphanumericsAndSymbols;
      break;
  }
  options.directConversion = settings.directConversion;
  options.cutSpaces = settings.cutSpaces;
  options.joinParagraphs = settings.joinLines;
  options.utf8 = settings.utf8;
  options.kanji = settings.kanji;
  return options;
}

// Tells the user, on standard error, what the converter's notices say, and
// draws the progress line when there is one.
class NoticeObserver : public Observer {
 public:
  explicit NoticeObserver(Console& console) : console_(console) {}
  void notice(std::string_view text) override { show(text); }
  bool wantsDoubtfulSpots() const override { return false; }
  void show(std::string_view text) {
    console_.failure(decoder_.decodeShowing("kvt: " + std::string(text)), false);
  }
  void showProgress(ProgressLine* line) { progressLine_ = line; }
  void progress(std::uint64_t lines, std::uint64_t bytes) override {
    if (progressLine_ != nullptr) progressLine_->update(lines, bytes, ProgressLine::Clock::now());
  }

 private:
  Console& console_;
  Utf8Decoder decoder_;
  ProgressLine* progressLine_ = nullptr;
};

// The document's files, and the echo of every written line (switch P).
class EchoingFileSink : public FileSink {
 public:
  EchoingFileSink(const std::string& path, const std::string& sideFileBase, bool endOfFileByte,
                  Console* echo)
      : FileSink(path, sideFileBase, endOfFileByte, &abortFlag()), echo_(echo) {}
  EchoingFileSink(int fd, const std::string& name, Console* echo)
      : FileSink(fd, name), echo_(echo) {}
  void writeLine(std::string_view line) override {
    FileSink::writeLine(line);
    if (echo_ == nullptr) return;
    if (utf8_) {
      echo_->messageUtf8(line);
    } else {
      echo_->message(line);
    }
  }
  bool takesText() const override { return echo_ == nullptr; }
  void beginUtf8Text() override {
    FileSink::beginUtf8Text();
    utf8_ = true;
  }

 private:
  Console* echo_;
  bool utf8_ = false;  // the lines, and so the echo, are UTF-8
};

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
  // False when the kana-kanji engine could not start, which it has reported.
  bool convert();
  void finish();
  // The doubtful spots found so far, once, after the conversion's messages.
  void report();
  // The error trap: the message of the failure, the line naming what it
  // concerns, the exit status.
  int fail(const Error& e);

  Console& console_;
  bool utf8Locale_;
  int workers_;  // threads that translate lines beside the reading one; -1 the default
  Switches settings_;
  RunState state_;
  Tables tables_;
  std::optional<FileSource> input_;
  std::optional<EchoingFileSink> output_;
  std::string proofFile_;              // --proof: the proofreading sheet, when asked for
  std::optional<ProofSheet> proof_;
  TemporaryDirectory temporaryDirectory_;
  std::function<void()> onInterrupt_ = [] { checkAbort(); };
  StandardInputHead inputHead_;  // what was read of standard input to look at it
  std::string engine_;           // --engine=NAME
  bool converting_ = false;      // the input is being read
  bool reportSpots_ = true;      // not with --no-report
  std::optional<SpotReport> spotReport_;
};

int Run::execute(const std::vector<std::string>& args) {
  AbortTrap abortTrap;
  try {
    return startAndConvert(args);
  } catch (const Error& e) {
    return fail(e);
  } catch (const KvtError& e) {
    return fail(publicError(e));
  } catch (const std::exception&) {
    // Out of memory and the like: the general message.
    return fail(Error(Error::Code::General, "unexpected failure"));
  }
}

int Run::fail(const Error& e) {
  // Files are closed as they stand: what was written stays, nothing is added.
  // The proofreading sheet is written only for a complete run.
  proof_.reset();
  output_.reset();
  input_.reset();
  if (e.code() == Error::Code::Cancelled) {
    console_.failure(kMsgAbort, false);
    report();
    return kExitSignalBase + abortSignal();
  }
  console_.failure(errorMessage(e.code()), true);
  if (!e.subject().empty()) {
    console_.failureDetail(e.subject(), e.cause(), e.systemError());
  } else if (converting_ && e.code() == Error::Code::ReadPastEnd) {
    // The input had no line to read: it is named as the user gave it.
    console_.failureDetail(state_.userInputFileName, kCauseNoLineLeft, 0);
  } else if (converting_ && e.systemError() != 0) {
    console_.failureDetail(state_.userInputFileName, e.cause(), e.systemError());
  }
  report();
  return kExitFailure;
}

void Run::report() {
  if (!spotReport_) return;
  spotReport_->print(console_);
  spotReport_.reset();
}

// The start-up steps run in a fixed order; an abort is taken between them.
int Run::startAndConvert(const std::vector<std::string>& args) {
  checkAbort();
  console_.hideCursor();
  checkAbort();
  tables_.loadSymbolPairs(kSymbolPairFileName, &abortFlag());
  checkAbort();
  tables_.loadWordList(kWordListFileName, &abortFlag());
  checkAbort();

  state_.preConverted = false;
  settings_ = Switches{};
  const CommandLine commandLine = parseCommandTail(args, {utf8Locale_, pathExists});
  applySwitches(commandLine.switchText, settings_);
  reportSpots_ = !commandLine.noReport;
  if (!commandLine.badOption.empty()) {
    return refuse(kMsgBadOption, commandLine.badOption,
                  commandLine.badOptionHasValue    ? kCauseOptionTakesNoValue
                  : commandLine.badOptionNeedsValue ? kCauseOptionNeedsFile
                                                    : kCauseUnknownOption);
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
  if (commandLine.engineGiven) {
    if (!settings_.kanji) return refuse(kMsgBadOption, "--engine", kCauseEngineNeedsKanji);
    if (commandLine.engine != "mozc" && commandLine.engine != "kkc") {
      return refuse(kMsgBadOption, "--engine=" + commandLine.engine, kCauseUnknownEngine);
    }
    engine_ = commandLine.engine;
  }
  if (settings_.kanji && settings_.inputKind == InputKind::Print) {
    return refuse(kMsgBadOption, "-M", kCauseKanjiNotFromPrint);
  }
  if (settings_.kanji && (settings_.batchInputSwitch || settings_.halfKatakanaSwitch)) {
    return refuse(kMsgBadOption, "-M", kCauseKanjiNeedsText);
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
  proofFile_ = commandLine.proofFile;
  state_.userInputFileName = commandLine.fileArguments[0];
  state_.inputFileName = commandLine.fileArguments[0];
  state_.outputBaseName = commandLine.fileArguments.size() > 1 ? commandLine.fileArguments[1] : "";
  state_.standardInput = state_.userInputFileName == kStandardStreamName;
  state_.outputTarget =
      outputTargetFor(state_.userInputFileName, state_.outputBaseName, isDeviceOutputName);
  deriveFileNames(state_, settings_);
  if (settings_.kanji && settings_.outputMode != OutputMode::HiraganaText) {
    // The output's name chose the batch-input document or half-width katakana.
    return refuse(kMsgBadOption, "-M", kCauseKanjiNeedsText);
  }
  if (settings_.utf8 && settings_.outputMode == OutputMode::Ichitaro) {
    return refuse(kMsgBadOption, "-U", kCauseBatchInputNotUtf8);
  }
  if (const int refused = refuseStreams(); refused != kExitDone) return refused;
  // Standard output carries the text alone, however it was named.
  if (state_.outputTarget == OutputTarget::StandardOutput ||
      (state_.outputTarget == OutputTarget::Device && isStandardOutput(state_.outputBaseName))) {
    console_.messagesToStandardError();
  }
  checkAbort();
  if (settings_.kanji) {
    // Read once the command line is known good, before anything is created.
    tables_.loadUserDictionary(kUserDictionaryFileName, &abortFlag());
    checkAbort();
  }

  refuseOutputOverInput(state_.userInputFileName, state_.standardInput);
  if (state_.standardInput) takeStandardInput();
  if (settings_.inputKind == InputKind::Auto || settings_.inputKind == InputKind::Convert) {
    prepareInput(state_, settings_, onInterrupt_,
                 [this](const char* name) { return temporaryDirectory_.file(name); });
    if (state_.preConverted) refuseOutputOverInput(state_.inputFileName, false);
  }
  checkAbort();

  if (!convert()) return kExitFailure;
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

// The output, or a side file of the batch-input document, must never be the
// file that is read: it would be truncated before it was read.
void Run::refuseOutputOverInput(const std::string& readFile, bool standardInput) const {
  std::vector<StreamEnd> written = {
      {outputFileName(state_), state_.outputTarget == OutputTarget::StandardOutput}};
  if (settings_.outputMode == OutputMode::Ichitaro) {
    written.push_back({state_.outputBaseName + kAttributeFileExtension});
    written.push_back({state_.outputBaseName + kControlFileExtension});
  }
  if (!proofFile_.empty()) written.push_back({proofFile_});
  for (const StreamEnd& end : written) {
    if (sameRegularFile({readFile, standardInput}, end)) {
      throw KvtError(Fault::General, end.name + " is the input file")
          .concerning(end.name)
          .because(kCauseSameAsInput);
    }
  }
}

bool Run::convert() {
  Options options = optionsOf(settings_, state_.preConverted);
  NoticeObserver notices(console_);
  if (options.kanji) {
    options.engine = engine_;
    // Mozc's private home lives in the run's temporary directory; the engine
    // removes it when the converter goes, however the run ends.
    options.engineDirectory = temporaryDirectory_.path();
  }
  std::optional<Converter> made;
  try {
    made.emplace(options, tables_);
  } catch (const Error& e) {
    if (!options.kanji || e.subject().empty()) throw;
    // The engine could not start: its name and its reason (UTF-8).
    std::string reason = e.detail();
    if (reason.starts_with(e.subject() + ": ")) reason.erase(0, e.subject().size() + 2);
    console_.failure(errorMessage(e.code()), true);
    console_.failureDetail(e.subject(), Utf8Decoder().decodeShowing(reason), 0);
    return false;
  }
  Converter& converter = *made;
  if (!converter.engineNotice().empty()) notices.show(converter.engineNotice());
  converter.setObserver(&notices);
  converter.setCancelFlag(&abortFlag());
  if (workers_ >= 0) converter.setWorkerThreads(workers_);
  Console* echo = settings_.screenEcho ? &console_ : nullptr;
  if (reportSpots_) {
    // Spots are named by the file the user gave, not by a temporary one; the
    // cells of Braille input are shown as Unicode Braille too.
    spotReport_.emplace(state_.userInputFileName, utf8Locale_ && !settings_.kanaInput);
    spotReport_->forwardNotices(&notices);
    converter.setObserver(&*spotReport_);
  }
  converting_ = true;
  if (state_.standardInput && state_.inputFileName == kStandardStreamName) {
    input_.emplace(duplicateStandardStream(STDIN_FILENO), inputHead_.bytes, inputHead_.whole);
    inputHead_ = {};
  } else {
    input_.emplace(state_.inputFileName, &abortFlag());
  }
  if (state_.outputTarget == OutputTarget::StandardOutput) {
    output_.emplace(duplicateStandardStream(STDOUT_FILENO), state_.outputBaseName, echo);
  } else {
    // Standard output and devices get the text alone.
    output_.emplace(outputFileName(state_), state_.outputBaseName,
                    state_.outputTarget == OutputTarget::File, echo);
  }
  if (!proofFile_.empty()) {
    if (sameFile(proofFile_, outputFileName(state_))) {
      throw KvtError(Fault::General, proofFile_ + " is the output file").concerning(proofFile_);
    }
    const Options options = optionsOf(settings_, state_.preConverted);
    proof_.emplace(proofFile_, ProofSheetSettings{state_.userInputFileName,
                                                  options.input == Options::Input::Nabcc ||
                                                      options.input == Options::Input::PreConverted,
                                                  settings_.utf8, state_.preConverted});
    // The report and the notice line hear what the sheet hears.
    proof_->passOn(spotReport_ ? static_cast<Observer*>(&*spotReport_) : &notices);
    converter.setObserver(&*proof_);
  }
  console_.message(kMsgStart);
  // Kanji-kana print takes long: its progress shows on a terminal. The size
  // is that of the file read, unknown for a pipe.
  const bool fromStandardInput =
      state_.standardInput && state_.inputFileName == kStandardStreamName;
  ProgressLine progressLine(
      console_, options.kanji && isatty(STDERR_FILENO) == 1,
      options.kanji ? regularFileSize(fromStandardInput ? STDIN_FILENO : -1, state_.inputFileName)
                    : 0,
      ProgressLine::Clock::now());
  notices.showProgress(&progressLine);
  if (proof_) {
    converter.convert(proof_->source(*input_), proof_->sink(*output_));
  } else {
    converter.convert(*input_, *output_);
  }
  notices.showProgress(nullptr);
  console_.clearProgress();
  converting_ = false;
  return true;
}

void Run::finish() {
  checkAbort();
  output_.reset();
  input_.reset();
  if (proof_) proof_->commit();
  temporaryDirectory_.remove();
  state_.preConverted = false;
  console_.message(completionMessage(settings_.outputMode));
  report();
}

}  // namespace

int runKvt(int argc, char** argv) { return runKvt(argc, argv, -1); }

int runKvt(int argc, char** argv, int workerThreads) {
  occupyClosedStandardStreams();
#ifdef __GLIBC__
  // Buffers of 1 MB and more (those of long lines) are mapped and unmapped
  // whole, so that a freed one goes back to the system at once. Otherwise
  // glibc raises its mapping threshold to the size of the first one freed and
  // keeps the later ones in its heap, resident beside the next line's buffers.
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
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

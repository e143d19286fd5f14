// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/driver.h"

#include <sys/stat.h>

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
#include "converter/settings.h"
#include "driver/abort_signal.h"
#include "driver/command_line.h"
#include "driver/console.h"
#include "driver/input_kind.h"
#include "driver/messages.h"
#include "driver/naming.h"
#include "driver/pre_conversion.h"
#include "driver/run_state.h"
#include "driver/same_file.h"
#include "kvt/kvt.h"
#include "output/ichitaro_files.h"
#include "text/kvt_error.h"
#include "text/line_buffer.h"

namespace kvt {

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailure = 1;
constexpr int kExitAborted = 130;

// The table files of the working directory.
constexpr const char* kSymbolPairFileName = "KVT-B.TBL";
constexpr const char* kWordListFileName = "KVT-M.TBL";

bool pathExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The converter's options for the switches and what the input turned out to be.
Options optionsOf(const ConversionSettings& settings, bool preConverted) {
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
  return options;
}

// The document's files, and the echo of every written line (switch P).
class EchoingFileSink : public FileSink {
 public:
  EchoingFileSink(const std::string& path, const std::string& sideFileBase, Console* echo)
      : FileSink(path, sideFileBase), echo_(echo) {}
  void writeLine(std::string_view line) override {
    FileSink::writeLine(line);
    if (echo_ != nullptr) echo_->message(line);
  }
  bool takesText() const override { return echo_ == nullptr; }

 private:
  Console* echo_;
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
  void refuseOutputOverInput(const std::string& readFile) const;
  void convert();
  void finish();
  // The error trap: the message of `code`, the exit status.
  int fail(Error::Code code);

  Console& console_;
  bool utf8Locale_;
  int workers_;  // threads that translate lines beside the reading one; -1 the default
  ConversionSettings settings_;
  RunState state_;
  Tables tables_;
  std::optional<FileSource> input_;
  std::optional<EchoingFileSink> output_;
  std::function<void()> onInterrupt_ = [] { checkAbort(); };
};

int Run::execute(const std::vector<std::string>& args) {
  AbortTrap abortTrap;
  try {
    return startAndConvert(args);
  } catch (const Error& e) {
    return fail(e.code());
  } catch (const KvtError& e) {
    return fail(publicCode(e.fault()));
  } catch (const std::exception&) {
    // Out of memory and the like: the general message.
    return fail(Error::Code::General);
  }
}

int Run::fail(Error::Code code) {
  // Files are closed as they stand: what was written stays, nothing is added.
  output_.reset();
  input_.reset();
  if (code == Error::Code::Cancelled) {
    console_.failure(kMsgAbort, false);
    return kExitAborted;
  }
  console_.failure(errorMessage(code), true);
  return kExitFailure;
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

  state_.fileState = kFileStateNone;
  settings_ = ConversionSettings{};
  const CommandLine commandLine = parseCommandTail(args, {utf8Locale_, pathExists});
  applySwitches(commandLine.switchText, settings_);
  if (commandLine.tooManyParameters) {
    console_.failure(kMsgTooMany, true);
    return kExitFailure;
  }
  if (commandLine.fileArguments.empty()) {
    for (std::string_view line : kUsageScreen) console_.message(line);
    return kExitDone;
  }
  state_.userInputFileName = commandLine.fileArguments[0];
  state_.inputFileName = commandLine.fileArguments[0];
  state_.outputBaseName = commandLine.fileArguments.size() > 1 ? commandLine.fileArguments[1] : "";
  deriveFileNames(state_, settings_);
  checkAbort();

  refuseOutputOverInput(state_.userInputFileName);
  if (settings_.inputKind == InputKind::Auto || settings_.inputKind == InputKind::Convert) {
    prepareInput(state_, settings_, onInterrupt_);
    if (state_.fileState == kFileStatePreConverted) refuseOutputOverInput(state_.inputFileName);
  }
  checkAbort();

  convert();
  finish();
  return kExitDone;
}

// The output, or a side file of the batch-input document, must never be the
// file that is read: it would be truncated before it was read.
void Run::refuseOutputOverInput(const std::string& readFile) const {
  std::vector<std::string> written = {outputFileName(state_)};
  if (settings_.outputMode == OutputMode::Ichitaro) {
    written.push_back(attributeFileName(state_.outputBaseName));
    written.push_back(controlFileName(state_.outputBaseName));
  }
  for (const std::string& name : written) {
    if (sameFile(name, readFile)) throw KvtError(Fault::General, name + " is the input file");
  }
}

void Run::convert() {
  const bool preConverted = state_.fileState == kFileStatePreConverted;
  Converter converter(optionsOf(settings_, preConverted), tables_);
  converter.setCancelFlag(&abortFlag());
  if (workers_ >= 0) converter.setWorkerThreads(workers_);
  input_.emplace(state_.inputFileName, &abortFlag());
  output_.emplace(outputFileName(state_), state_.outputBaseName,
                  settings_.screenEcho ? &console_ : nullptr);
  console_.message(kMsgStart);
  converter.convert(*input_, *output_);
}

void Run::finish() {
  checkAbort();
  output_.reset();
  input_.reset();
  if (state_.fileState == kFileStatePreConverted) {
    deleteTemporaryFiles();
    state_.fileState = kFileStateNone;
  }
  console_.message(completionMessage(settings_.outputMode));
}

}  // namespace

int runKvt(int argc, char** argv) { return runKvt(argc, argv, -1); }

int runKvt(int argc, char** argv, int workerThreads) {
#ifdef __GLIBC__
  // Buffers of 1 MB and more (those of long lines) are mapped and unmapped
  // whole, so that a freed one goes back to the system at once. Otherwise
  // glibc raises its mapping threshold to the size of the first one freed and
  // keeps the later ones in its heap, resident beside the next line's buffers.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kKeptLineCapacity));
#endif
  std::setlocale(LC_CTYPE, "");
  Console console(consoleEncodingFromLocale());
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // In a UTF-8 locale the command line is UTF-8 too; elsewhere it is taken as
  // Shift-JIS like the rest of the program's text.
  Run run(console, localeIsUtf8(), workerThreads);
  return run.execute(args);
}

}  // namespace kvt

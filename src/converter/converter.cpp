// SPDX-License-Identifier: GPL-3.0-or-later
// The public Converter: one line, or a whole document from a line source to a
// line sink.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <span>
#include <utility>
#include <vector>

#include "converter/kanji_layout.h"
#include "converter/kanji_sessions.h"
#include "converter/line_pipeline.h"
#include "converter/line_work.h"
#include "converter/reading_choice.h"
#include "converter/paragraphs.h"
#include "converter/public_error.h"
#include "converter/settings.h"
#include "converter/tables_data.h"
#include "input/line_cleanup.h"
#include "kvt/kvt.h"
#include "output/attribute_run_list.h"
#include "output/ichitaro_files.h"
#include "output/line_shaping.h"
#include "text/kvt_error.h"
#include "text/line_buffer.h"
#include "text/utf8_codec.h"
#include "text/spot_notes.h"
#include "translate/code_tables.h"
#include "translate/space_cut.h"

namespace kvt {

namespace {

// Indented lines of 4 to 12 bytes of white space take continuation lines.
constexpr long kMinJoinIndent = 4;
constexpr long kMaxJoinIndent = 12;
// At most this many consecutive empty translated lines are written.
constexpr long kMaxBlankLines = 2;
// The observer hears of progress after about this many input bytes.
constexpr std::uint64_t kProgressBytes = 256 * 1024;
// ... and after this many with kanji-kana print, which is slow.
constexpr std::uint64_t kKanjiProgressBytes = 1024;
// Kanji-kana print holds at most this many paragraphs a session.
constexpr std::size_t kParagraphsPerSession = 4;
// Runs of lines are written in UTF-8 this many Shift-JIS bytes at a time.
constexpr std::size_t kEncodedPieceBytes = 64 * 1024;
// A doubtful spot is shown with up to this many characters either side, and
// at most this many of its own (a ruled line may be megabytes long).
constexpr int kExcerptContext = 10;
constexpr int kExcerptSpot = 40;

DoubtfulSpot::Kind publicKind(SpotKind kind) {
  switch (kind) {
    case SpotKind::UnknownPrefixedCell:
      return DoubtfulSpot::Kind::UnknownPrefixedCell;
    case SpotKind::UnreadSymbol:
      return DoubtfulSpot::Kind::UnreadSymbol;
    case SpotKind::RuledLineCleared:
      return DoubtfulSpot::Kind::RuledLineCleared;
    case SpotKind::ThreeCellRunRemoved:
      return DoubtfulSpot::Kind::ThreeCellRunRemoved;
    case SpotKind::ParenthesisOpen:
      return DoubtfulSpot::Kind::ParenthesisOpen;
    case SpotKind::CornerBracketOpen:
      return DoubtfulSpot::Kind::CornerBracketOpen;
    case SpotKind::ForeignQuoteOpened:
      return DoubtfulSpot::Kind::ForeignQuoteOpen;
    case SpotKind::KatakanaKept:
      return DoubtfulSpot::Kind::KatakanaKept;
    case SpotKind::DoubleByteKept:
      return DoubtfulSpot::Kind::DoubleByteKept;
  }
  return DoubtfulSpot::Kind::UnreadSymbol;
}

const char* actionOf(SpotKind kind) {
  switch (kind) {
    case SpotKind::UnknownPrefixedCell:
    case SpotKind::UnreadSymbol:
      return "dropped";
    case SpotKind::RuledLineCleared:
      return "line emptied";
    case SpotKind::ThreeCellRunRemoved:
      return "removed";
    case SpotKind::ParenthesisOpen:
    case SpotKind::CornerBracketOpen:
      return "left open at the end of the line";
    case SpotKind::ForeignQuoteOpened:
      return "left open at the end of the document";
    case SpotKind::KatakanaKept:
      return "kept in katakana";
    case SpotKind::DoubleByteKept:
      return "kept full-width";
  }
  return "";
}

// Up to `count` characters of s back from byte `at`, not before `floor`.
std::size_t charactersBack(std::string_view s, std::size_t at, std::size_t floor, int count) {
  for (int k = 0; k < count && at > floor; ++k) {
    --at;
    if (at > floor && !isCharStart(s, at)) --at;
  }
  return at;
}

// Up to `count` characters of s on from byte `at`, not past `ceiling`.
std::size_t charactersOn(std::string_view s, std::size_t at, std::size_t ceiling, int count) {
  for (int k = 0; k < count && at < ceiling; ++k) at += charLengthAt(s, at);
  return std::min(at, ceiling);
}

OutputMode outputMode(Options::Output output) {
  switch (output) {
    case Options::Output::Ichitaro:
      return OutputMode::Ichitaro;
    case Options::Output::HiraganaText:
      return OutputMode::HiraganaText;
    case Options::Output::HalfKatakana:
      return OutputMode::HalfKatakana;
  }
  return OutputMode::Ichitaro;
}

HalfWidthMode halfWidthMode(Options::HalfWidth halfWidth) {
  switch (halfWidth) {
    case Options::HalfWidth::None:
      return HalfWidthMode::None;
    case Options::HalfWidth::DigitsOnly:
      return HalfWidthMode::DigitsOnly;
    case Options::HalfWidth::AlphanumericsAndSymbols:
      return HalfWidthMode::AlphanumericsAndSymbols;
  }
  return HalfWidthMode::None;
}

// Causes of a kana line that cannot be read as UTF-8, after the byte's number.
//  バイト目が UTF-8 ではありません
constexpr std::string_view kCauseNotUtf8 =
    " \x83o\x83"
    "C\x83g\x96\xDA\x82\xAA UTF-8 \x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
//  バイト目の文字はシフトJISにありません
constexpr std::string_view kCauseNotInShiftJis =
    " \x83o\x83"
    "C\x83g\x96\xDA\x82\xCC\x95\xB6\x8E\x9A\x82\xCD\x83V\x83t\x83gJIS\x82\xC9\x82\xA0\x82\xE8"
    "\x82\xDC\x82\xB9\x82\xF1";

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A kana line read as UTF-8, in Shift-JIS; `number` counts lines from 1 (0:
// a line of its own, which may begin with a byte-order mark like a first) and
// `scratch` is what the decoder writes into. A line that cannot be read is a
// General failure concerning "NAME:LINE", whose cause gives the byte.
void decodeKanaLine(Utf8Decoder& decoder, SjisString& line, std::uint64_t number,
                    const std::string& sourceName, SjisString& scratch) {
  std::string_view utf8 = line;
  std::size_t skipped = 0;
  if (number <= 1 && utf8.starts_with(kByteOrderMark)) {
    utf8.remove_prefix(kByteOrderMark.size());
    skipped = kByteOrderMark.size();
  }
  std::size_t at = 0;
  const Utf8Decoder::Problem problem = decoder.decode(utf8, scratch, at);
  if (problem != Utf8Decoder::Problem::None) {
    const std::size_t offset = skipped + at;
    const bool notUtf8 = problem == Utf8Decoder::Problem::NotUtf8;
    // translateLine's line has no number.
    std::string where = sourceName;
    if (number != 0) where += (where.empty() ? "" : ":") + std::to_string(number);
    throw KvtError(Fault::General, where + (where.empty() ? "" : ": ") + "byte offset " +
                                       std::to_string(offset) +
                                       (notUtf8 ? ": not UTF-8" : ": a character Shift-JIS has not"))
        .concerning(where)
        .because(std::to_string(offset + 1) +
                 std::string(notUtf8 ? kCauseNotUtf8 : kCauseNotInShiftJis));
  }
  line.swap(scratch);
  clearLineBuffer(scratch);
}

// The space cut of a UTF-8 line that is copied: a run of k spaces (U+0020 or
// U+3000) keeps k div 2 of them, as applySpaceCut does for Shift-JIS text.
void cutUtf8Spaces(std::string& line) {
  constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
  const std::string_view text = line;
  std::string kept;
  kept.reserve(text.size());
  long run = 0;
  for (std::size_t at = 0; at < text.size();) {
    char32_t c;
    const std::size_t len = std::max<std::size_t>(1, utf8SequenceAt(text, at, c));
    const std::string_view character = text.substr(at, len);
    at += len;
    run = (character == " " || character == kIdeographicSpace) ? run + 1 : 0;
    if (run % 2 != 0) continue;
    kept += character;
  }
  line.swap(kept);
}

std::mutex& engineFactoryMutex() {
  static std::mutex m;
  return m;
}
EngineFactory& engineFactory() {
  static EngineFactory factory;
  return factory;
}

// Starts engines as the options ask: the first one chooses, the sessions after
// it start the same engine again. The factory in place when the Converter is
// made is the one it keeps using.
class EngineStarter {
 public:
  explicit EngineStarter(const Options& options) : directory_(options.engineDirectory) {
    if (directory_.empty()) {
      const char* tmp = std::getenv("TMPDIR");
      directory_ = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    }
    std::lock_guard lock(engineFactoryMutex());
    factory_ = engineFactory();
  }

  EngineChoice first(std::string_view name) {
    EngineChoice choice = start(name);
    // Mozc's or libkkc's name as the options spell it; another (a test's)
    // engine is asked for as the first one was.
    const std::string_view chosen = choice.engine->name();
    again_ = chosen == "Mozc" ? "mozc" : chosen == "libkkc" ? "kkc" : std::string(name);
    return choice;
  }
  std::unique_ptr<KanaKanjiEngine> another() { return start(again_).engine; }

 private:
  EngineChoice start(std::string_view name) {
    if (factory_) return factory_(name, directory_);
    return chooseEngine(name, directory_);
  }

  std::string directory_;
  EngineFactory factory_;
  std::string again_;
};

ConversionSettings settingsOf(const Options& options) {
  ConversionSettings settings;
  settings.foldCase = options.input == Options::Input::Nabcc;
  settings.outputMode = outputMode(options.output);
  settings.halfWidthMode = halfWidthMode(options.halfWidth);
  settings.kanaInput = options.input == Options::Input::Kana;
  settings.directConversion = options.directConversion;
  settings.cutSpaces = options.cutSpaces;
  settings.joinLines = options.joinParagraphs;
  if (options.kanji) {
    // Kanji-kana print has a layout of its own.
    settings.joinLines = true;
    settings.cutSpaces = false;
    settings.halfWidthMode = HalfWidthMode::None;
    settings.kanjiReadings = true;
  }
  return settings;
}

// The user dictionary goes to each layout of kanji-kana print, which applies
// it to whole Braille words before the engine.
// The Converter's user dictionary to a layout; an empty one is none.
void giveUserDictionary(KanjiLayout& layout, const UserDictionary& dictionary) {
  layout.setUserDictionary(dictionary.empty() ? nullptr : &dictionary);
}

}  // namespace

void setEngineFactory(EngineFactory factory) {
  std::lock_guard lock(engineFactoryMutex());
  engineFactory() = std::move(factory);
}

struct Converter::State {
  State(const Options& opts, const Tables::Data& tables)
      : options(checkedOptions(opts)),
        settings(settingsOf(opts)),
        pairs(tables.pairs),
        words(tables.words),
        dictionary(tables.dictionary),
        // Half-width katakana output has no Greek letters.
        greekCellOrder(settings.outputMode == OutputMode::HalfKatakana ? "" : kGreekCellOrder),
        lineWork(settings, pairs, words, greekCellOrder) {
    if (options.kanji) {
      // The lexicon that chooses the readings loads while the engine starts.
      if (!options.directConversion) preloadReadingLexicon();
      starter.emplace(options);
      EngineChoice choice = starter->first(options.engine);
      const bool mozc = choice.engine->name() == "Mozc";
      const int sessions = options.kanjiSessions > 0
                               ? options.kanjiSessions
                               : kanjiSessionsForThisMachine(mozc ? kMostMozcSessions
                                                                  : kMostKkcSessions);
      engines.resize(static_cast<std::size_t>(sessions));
      engines.front().engine = std::move(choice.engine);
      engineNotice = std::move(choice.note);
    }
  }

  bool cancelled() const { return cancel != nullptr && cancel->load(std::memory_order_relaxed); }
  void checkCancel() const {
    if (cancelled()) throw KvtError(Fault::Cancelled, "cancelled");
  }
  static const Options& checkedOptions(const Options& options) {
    if (options.utf8 && options.output == Options::Output::Ichitaro) {
      throw Error(Error::Code::General, "the batch-input document has no UTF-8 form");
    }
    if (options.kanji && options.output != Options::Output::HiraganaText) {
      throw Error(Error::Code::General, "kanji-kana print is hiragana text");
    }
    if (options.kanji && options.input == Options::Input::Print) {
      throw Error(Error::Code::General, "kanji-kana print needs translated input");
    }
    return options;
  }
  bool translated() const { return options.input != Options::Input::Print; }
  // Kana lines are read from UTF-8, and translated lines written in UTF-8;
  // copied lines keep their bytes.
  bool decodesInput() const { return options.utf8 && options.input == Options::Input::Kana; }
  bool encodesOutput() const { return options.utf8 && translated(); }
  Utf8Encoder::Form encoderForm() const {
    // Kanji-kana print writes the katakana ヴ of loanwords.
    return {.hiraganaVu = settings.outputMode == OutputMode::HiraganaText && !options.kanji,
            .dropCarriageReturns = true};
  }
  // A copied line: only ruled lines are emptied (a test of single bytes, the
  // same in UTF-8), then the space cut.
  void copy(SjisString& line) const {
    if (isRuledLine(line)) line.clear();
    if (!settings.cutSpaces) return;
    if (options.utf8) {
      cutUtf8Spaces(line);
    } else {
      applySpaceCut(line, settings.outputMode);
    }
  }

  const Options options;
  const ConversionSettings settings;
  const SymbolPairTable pairs;
  const WordList words;
  const UserDictionary dictionary;  // kanji-kana print's
  const std::string_view greekCellOrder;
  LineWork lineWork;
  bool lineCarry = false;  // translateLine's
  SjisString scratch;
  SjisString translation;
  std::optional<Utf8Decoder> lineDecoder;  // translateLine's, made when needed
  std::optional<Utf8Encoder> lineEncoder;
  Observer* observer = nullptr;
  const std::atomic<bool>* cancel = nullptr;
  int workers = workerThreadsForThisMachine();
  // Kanji-kana print: the engines of the sessions, the first started with the
  // Converter and the others when a document needs them.
  std::optional<EngineStarter> starter;
  std::vector<KanjiEngines> engines;
  std::string engineNotice;
};

namespace {

// The line at the end of `text`: the one begun in `begunIn`, or all of it.
std::string_view lineIn(const SjisString& text, const LinePipeline* begunIn) {
  const std::size_t length = begunIn ? begunIn->lineLength() : text.size();
  return std::string_view(text).substr(text.size() - length);
}

// One document's conversion.
class DocumentRun {
 public:
  DocumentRun(Converter::State& state, LineSource& source, LineSink& sink)
      : state_(state), source_(source), sink_(sink) {
    if (state_.translated() && state_.settings.joinLines) {
      paragraphs_.emplace(state_.settings.outputMode,
                          [this](SjisString& line, bool empty, const LineSpan& span) {
                            state_.lineWork.finishJoined(line);
                            if (!keep(empty, span)) return;
                            if (sessions_) {
                              // Nothing more is converted after a cancel.
                              if (!(draining_ && state_.cancelled())) {
                                releaseProgress();
                                sessions_->add(line, span.takesContinuation, span);
                              }
                              return;
                            }
                            write(line, span);
                          });
    }
    if (state_.options.kanji) {
      nextProgress_ = kKanjiProgressBytes;
      sessions_.emplace(
          state_.engines, [this] { return state_.starter->another(); },
          kParagraphsPerSession * state_.engines.size(), state_.cancel,
          [this](SjisString& line, const LineSpan& span,
                 std::span<const KanjiSessions::Report> reports) {
            writeConverted(line, span, reports);
          },
          [this] {
            if (!draining_) state_.checkCancel();
          },
          [this](KanjiLayout& layout) {
            giveUserDictionary(layout, state_.dictionary);
            layout.setReadingChoice(!state_.options.directConversion);
          });
    }
  }

  Summary run();

 private:
  bool read(SjisString& line);
  // The next line appended to `text`, undecoded.
  bool append(SjisString& text);
  // Joins the continuation lines of the heading that ends `text` (the line
  // begun in `begunIn`, or all of `text`); returns whether the input ended
  // meanwhile.
  bool joinContinuationLines(SjisString& text, const LinePipeline* begunIn, bool& ruledChecked,
                             LineSpan& span);
  void deliver(SjisString& line, bool empty, const LineSpan& span);
  // A line's doubtful spots to the observer (see LinePipeline::SpotDelivery).
  void deliverSpots(std::span<const SpotNote> spots, std::string_view line,
                    std::span<const JoinPoint> joins, const LineSpan& span);
  // A batch's line with its line end, for a sink that takes runs of lines:
  // neighbouring lines go out together.
  void deliverText(std::string_view lineAndEnd, bool empty, const LineSpan& span);
  void writePending();
  bool keep(bool empty, const LineSpan& span);
  void write(SjisString& line, const LineSpan& span);
  void progress(const LineSpan& span);
  // A spot to the observer; with kanji-kana print, after the paragraphs
  // before it are written.
  void tell(const DoubtfulSpot& spot);
  // Switch M: the lines delivered since the last paragraph went to the
  // sessions, told done in their order.
  void releaseProgress();
  void finish();
  // A paragraph converted by a session, with what the session was told.
  void writeConverted(SjisString& line, const LineSpan& span,
                      std::span<const KanjiSessions::Report> reports);
  // What is left of the kanji-kana print after a failure or a cancel.
  void settleSessions();
  void report(KanjiLayout::Trouble trouble, std::string_view detail, std::string_view engine);
  void notice(const std::string& text);

  Converter::State& state_;
  LineSource& source_;
  LineSink& sink_;
  Observer* const observer_ = state_.observer;
  // Whether the doubtful spots are looked for and told.
  const bool spotsWanted_ = observer_ != nullptr && observer_->wantsDoubtfulSpots();

  // The reading side: the calling thread's, on cache lines of its own (the
  // members above are read by both sides for every line).
  alignas(64) std::uint64_t linesRead_ = 0;
  SjisString line_;
  SjisString lookahead_;
  bool lookaheadPending_ = false;
  std::optional<Utf8Decoder> decoder_;  // kana lines read from UTF-8
  const std::string sourceName_ = state_.decodesInput() ? source_.name() : std::string();
  SjisString decoded_;
  bool lookaheadRuled_ = false;  // it is a ruled line, left for the pipeline to empty
  std::vector<JoinPoint> joins_;  // of line_

  // The writing side: the thread that delivers lines (the calling one, or the
  // pipeline's writer for a long document). It starts a cache line of its
  // own, since both sides change their fields for every line.
  alignas(64) bool carry_ = false;
  long blankLineRun_ = 0;
  std::uint64_t linesDone_ = 0;
  std::uint64_t bytesDone_ = 0;
  std::uint64_t nextProgress_ = kProgressBytes;
  Summary summary_;
  AttributeRunList runList_;
  std::optional<ParagraphJoiner> paragraphs_;  // switch L
  LineSpan spotSpan_;                          // of the paragraph being written
  LineSpan heldProgress_;                      // see releaseProgress
  bool failureNoticed_ = false;
  bool replacementNoticed_ = false;
  bool writeFailed_ = false;
  const char* pendingStart_ = nullptr;
  std::size_t pendingSize_ = 0;
  std::optional<Utf8Encoder> encoder_;  // translated lines written in UTF-8
  bool textEncodedByWorkers_ = false;   // the runs of lines come in UTF-8
  std::string encoded_;
  // Where the foreign-language quotation still open was opened.
  std::optional<DoubtfulSpot> openQuote_;
  // The lines read before a failure or a cancel are being written: a cancel
  // no longer stops that.
  std::atomic<bool> draining_{false};
  // Switch M: the paragraphs' conversion. Last, so that its sessions stop
  // before the members they write through go.
  std::optional<KanjiSessions> sessions_;
};

bool DocumentRun::append(SjisString& text) {
  if (!source_.appendLine(text)) return false;
  ++linesRead_;
  return true;
}

bool DocumentRun::read(SjisString& line) {
  if (!source_.readLine(line)) return false;
  ++linesRead_;
  if (decoder_) decodeKanaLine(*decoder_, line, linesRead_, sourceName_, decoded_);
  return true;
}

Summary DocumentRun::run() {
  if (state_.options.utf8) {
    sink_.beginUtf8Text();
    if (state_.decodesInput()) decoder_.emplace();
    if (state_.encodesOutput()) encoder_.emplace(state_.encoderForm());
  }
  LinePipeline::Limits limits;
  // With kanji-kana print the sessions are what takes time; lines are
  // translated and written on this thread, the one that hands out paragraphs.
  limits.workers = sessions_ ? 0 : state_.workers;
  // UTF-8 text is half as long again as Shift-JIS (three bytes for a kana, not
  // two), and each worker has an encoder: batches of half the input keep the
  // memory near that of Shift-JIS output, and three of them out for each worker
  // (not two) keep most of the slack that the longer batches give.
  if (state_.encodesOutput()) {
    limits.batchBytes = limits.batchBytes / 2;
    limits.batchesPerWorker = 3;
  }
  LinePipeline::TextDelivery textDelivery;
  if (state_.settings.outputMode != OutputMode::Ichitaro && sink_.takesText() && !paragraphs_) {
    textDelivery.line = [this](std::string_view text, bool empty, const LineSpan& span) {
      deliverText(text, empty, span);
    };
    textDelivery.batchEnd = [this] { writePending(); };
    // The workers write UTF-8 themselves, so that the writing thread does not
    // convert every byte of a long document alone.
    if (encoder_) {
      textDelivery.encoding = state_.encoderForm();
      textEncodedByWorkers_ = true;
    }
  }
  LinePipeline::SpotDelivery spotDelivery;
  if (spotsWanted_) {
    spotDelivery = [this](std::span<const SpotNote> spots, std::string_view line,
                          std::span<const JoinPoint> joins, const LineSpan& span) {
      deliverSpots(spots, line, joins, span);
    };
  }
  LinePipeline pipeline(
      state_.settings, state_.pairs, state_.words, state_.greekCellOrder, carry_,
      [this](SjisString& line, bool empty, const LineSpan& span) { deliver(line, empty, span); },
      limits, std::move(textDelivery), std::move(spotDelivery));
  const bool translated = state_.translated();
  // Lines of a slow input are written as they come.
  source_.setWaitHooks([&pipeline] { pipeline.handOut(); },
                       [this] {
                         state_.checkCancel();
                         // Converted paragraphs are written while the input is awaited.
                         if (sessions_) sessions_->writeDone();
                       });
  struct HookGuard {
    LineSource& source;
    ~HookGuard() { source.setWaitHooks(nullptr, nullptr); }
  } hookGuard{source_};
  try {
    state_.checkCancel();
    // A line to translate is read straight into the pipeline's batch, which
    // spares a copy of every line; a kana line read from UTF-8 (decoded on
    // the way), or a print line to copy, comes through line_.
    const bool inPlace = translated && !decoder_;
    SjisString* text = inPlace ? &pipeline.beginLine() : &line_;
    const auto readNext = [&] { return inPlace ? append(*text) : read(line_); };
    if (!readNext()) throw KvtError(Fault::ReadPastEnd, "the input has no line");
    std::uint64_t number = linesRead_;  // of the line read
    bool ruledChecked = false;
    for (;;) {
      state_.checkCancel();
      LineSpan span{number, number, inPlace ? pipeline.lineLength() : line_.size()};
      bool ended = false;
      if (translated) {
        // The ruled-line test is left to the pipeline unless joining needs it.
        joins_.clear();
        LinePipeline* const begunIn = inPlace ? &pipeline : nullptr;
        ended = joinContinuationLines(*text, begunIn, ruledChecked, span);
        if (paragraphs_) setParagraphShape(lineIn(*text, begunIn), span);
        if (inPlace) {
          pipeline.pushBegun(ruledChecked, span, joins_);
          text = &pipeline.beginLine();
        } else {
          pipeline.push(line_, ruledChecked, span, joins_);
        }
      } else {
        state_.copy(line_);
        write(line_, span);
        progress(span);
      }
      // A long line's buffer is not kept for the next line.
      if (!inPlace) clearLineBuffer(line_);
      if (lookaheadPending_) {
        // The look-ahead line, already checked for a rule.
        if (inPlace) {
          *text += lookahead_;
          clearLineBuffer(lookahead_);
        } else {
          std::swap(line_, lookahead_);
          lookahead_.clear();
        }
        lookaheadPending_ = false;
        number = span.lastLine + 1;
        ruledChecked = !lookaheadRuled_;
        continue;
      }
      if (ended || !readNext()) break;
      number = linesRead_;
      ruledChecked = false;
    }
    pipeline.flush();
    if (paragraphs_) paragraphs_->finish();
    if (sessions_) {
      releaseProgress();
      sessions_->finish();
    }
  } catch (...) {
    // What was read before a failure or a cancel is written, as it would have
    // been line by line; nothing is after a failure of the pipeline itself.
    draining_ = true;
    pipeline.flush();
    pipeline.settle();
    if (paragraphs_ && !writeFailed_) {
      try {
        paragraphs_->finish();
      } catch (...) {
        // The first failure is the one reported.
      }
    }
    settleSessions();
    throw;
  }
  finish();
  return summary_;
}

// A heading indented by 4 to 12 takes the lines after it that are indented 2 or
// 4 deeper than it; the first other line is kept as the next line to process.
// A ruled line takes no part in joining: it is left for the pipeline to empty
// (and to note). Otherwise a heading is marked checked.
bool DocumentRun::joinContinuationLines(SjisString& text, const LinePipeline* begunIn,
                                        bool& ruledChecked, LineSpan& span) {
  const std::string_view line = lineIn(text, begunIn);
  const long indent = indentation(line);
  if (indent < kMinJoinIndent || indent > kMaxJoinIndent) return false;
  if (!ruledChecked) {
    if (isRuledLine(line)) return false;
    ruledChecked = true;
  }
  // The line's length; a wait for input may move it within `text`.
  const auto length = [&] { return begunIn ? begunIn->lineLength() : text.size(); };
  for (;;) {
    state_.checkCancel();
    if (!read(lookahead_)) return true;
    lookaheadRuled_ = isRuledLine(lookahead_);
    const long deeper = lookaheadRuled_ ? 0 : indentation(lookahead_) - indent;
    if (deeper != 2 && deeper != 4) {
      lookaheadPending_ = true;
      return false;
    }
    ++span.lastLine;
    span.bytes += lookahead_.size();
    const std::size_t previousEnd = length();
    text.append(static_cast<std::size_t>(deeper / 2), ' ');
    const std::string_view rest = trimLeftView(lookahead_);
    if (spotsWanted_) {
      joins_.push_back({previousEnd, length(), lookahead_.size() - rest.size()});
    }
    text += rest;
    lookahead_.clear();
  }
}

// Each spot is shown in its own input line: the logical line's bytes from the
// join point before it (or its start) to the next one.
void DocumentRun::deliverSpots(std::span<const SpotNote> spots, std::string_view line,
                               std::span<const JoinPoint> joins, const LineSpan& span) {
  for (const SpotNote& note : spots) {
    const auto after = std::upper_bound(
        joins.begin(), joins.end(), note.first,
        [](std::size_t at, const JoinPoint& join) { return at < join.at; });
    const auto k = static_cast<std::size_t>(after - joins.begin());  // 0: the first line
    const std::size_t start = k == 0 ? 0 : joins[k - 1].at;
    const std::size_t end = after == joins.end() ? line.size() : after->previousEnd;
    const std::size_t indent = k == 0 ? 0 : joins[k - 1].indent;
    const std::size_t first = std::clamp(note.first, start, end);
    const std::size_t last = std::clamp(note.end, first, end);
    DoubtfulSpot spot;
    spot.inputLine = span.firstLine + k;
    spot.firstByte = first - start + indent;
    spot.endByte = last - start + indent;
    spot.kind = publicKind(note.kind);
    spot.action = actionOf(note.kind);
    const std::size_t excerptStart = charactersBack(line, first, start, kExcerptContext);
    const std::size_t shownEnd = charactersOn(line, first, last, kExcerptSpot);
    const std::size_t excerptEnd =
        shownEnd < last ? shownEnd : charactersOn(line, last, end, kExcerptContext);
    spot.excerpt.assign(line.substr(excerptStart, excerptEnd - excerptStart));
    spot.excerptFirst = excerptStart - start + indent;
    if (note.kind == SpotKind::ForeignQuoteOpened) {
      // Told at the end of the document, if it is still open then.
      openQuote_ = std::move(spot);
    } else {
      tell(spot);
    }
  }
}

// A translated line, through the blank-line limit.
void DocumentRun::deliver(SjisString& line, bool empty, const LineSpan& span) {
  writePending();
  if (!draining_) state_.checkCancel();
  if (!carry_) openQuote_.reset();
  if (paragraphs_) {
    paragraphs_->add(line, span);
  } else if (keep(empty, span)) {
    write(line, span);
  }
  if (sessions_) {
    // Counted done when the paragraphs before it are written: held until the
    // next paragraph goes to the sessions, so that a paragraph of many lines
    // is one span.
    if (heldProgress_.lastLine == 0) heldProgress_.firstLine = span.firstLine;
    heldProgress_.lastLine = span.lastLine;
    heldProgress_.bytes += span.bytes;
  } else {
    progress(span);
  }
}

void DocumentRun::deliverText(std::string_view lineAndEnd, bool empty, const LineSpan& span) {
  // Lines may be delivered some time after they were read: a cancel stops the
  // writing too, after the lines before it.
  if (!draining_ && state_.cancelled()) {
    writePending();
    state_.checkCancel();
  }
  if (!carry_) openQuote_.reset();
  if (keep(empty, span)) {
    if (pendingSize_ == 0 || pendingStart_ + pendingSize_ != lineAndEnd.data()) {
      writePending();
      pendingStart_ = lineAndEnd.data();
    }
    pendingSize_ += lineAndEnd.size();
    ++summary_.outputLines;
    if (observer_ != nullptr) {
      observer_->lineWritten(summary_.outputLines, span.firstLine, span.lastLine);
    }
  }
  progress(span);
}

void DocumentRun::writePending() {
  if (pendingSize_ == 0) return;
  std::string_view text(pendingStart_, pendingSize_);
  pendingSize_ = 0;
  if (!encoder_ || textEncodedByWorkers_) {
    sink_.writeText(text);
    return;
  }
  // In pieces, each ending after a character, so that a long run needs no
  // UTF-8 buffer of its size.
  while (!text.empty()) {
    const std::size_t used = encoder_->appendSome(text.substr(0, kEncodedPieceBytes), encoded_,
                                                  text.size() > kEncodedPieceBytes);
    text.remove_prefix(used);
    sink_.writeText(encoded_);
    encoded_.clear();
  }
}

// The blank-line limit: whether a translated line is written.
bool DocumentRun::keep(bool empty, const LineSpan& span) {
  blankLineRun_ = empty ? blankLineRun_ + 1 : 0;
  if (blankLineRun_ <= kMaxBlankLines) return true;
  if (spotsWanted_) {
    DoubtfulSpot spot;
    spot.inputLine = span.firstLine;
    spot.kind = DoubtfulSpot::Kind::BlankLineDropped;
    spot.action = "dropped";
    tell(spot);
  }
  return false;
}

void DocumentRun::write(SjisString& line, const LineSpan& span) {
  if (state_.settings.outputMode == OutputMode::Ichitaro) shapeOutputLine(line, runList_);
  try {
    if (encoder_) {
      encoder_->append(line, encoded_);
      sink_.writeLine(encoded_);
      clearLineBuffer(encoded_);
    } else {
      sink_.writeLine(line);
    }
  } catch (...) {
    writeFailed_ = true;
    throw;
  }
  ++summary_.outputLines;
  if (observer_ != nullptr) observer_->lineWritten(summary_.outputLines, span.firstLine, span.lastLine);
}

void DocumentRun::progress(const LineSpan& span) {
  linesDone_ = span.lastLine;
  bytesDone_ += span.bytes;
  if (observer_ != nullptr && bytesDone_ >= nextProgress_) {
    nextProgress_ = bytesDone_ + (sessions_ ? kKanjiProgressBytes : kProgressBytes);
    observer_->progress(linesDone_, bytesDone_);
  }
}

void DocumentRun::tell(const DoubtfulSpot& spot) {
  if (!sessions_) {
    observer_->doubtfulSpot(spot);
    return;
  }
  releaseProgress();
  sessions_->then([this, spot] { observer_->doubtfulSpot(spot); });
}

void DocumentRun::releaseProgress() {
  if (heldProgress_.lastLine == 0) return;
  sessions_->then([this, span = heldProgress_] { progress(span); });
  heldProgress_ = LineSpan{};
}

void DocumentRun::writeConverted(SjisString& line, const LineSpan& span,
                                 std::span<const KanjiSessions::Report> reports) {
  spotSpan_ = span;
  for (const KanjiSessions::Report& r : reports) {
    if (!r.isNotice) {
      report(r.trouble, r.detail, r.engine);
    } else if (!replacementNoticed_) {
      replacementNoticed_ = true;
      notice(r.detail);
    }
  }
  write(line, span);
}

void DocumentRun::settleSessions() {
  if (!sessions_) return;
  try {
    if (writeFailed_) {
      sessions_->drop();
    } else if (state_.cancelled()) {
      sessions_->abandon();
    } else {
      sessions_->finish();
    }
  } catch (...) {
    // The first failure is the one reported.
    sessions_->drop();
  }
}

void DocumentRun::report(KanjiLayout::Trouble trouble, std::string_view detail,
                         std::string_view engine) {
  const bool failed = trouble == KanjiLayout::Trouble::EngineFailed;
  if (failed && !failureNoticed_ && !state_.cancelled()) {
    failureNoticed_ = true;
    notice(std::string(engine) + " failed (" + std::string(detail) +
           "); such sentences are written in kana");
  }
  if (!spotsWanted_) return;
  DoubtfulSpot spot;
  spot.inputLine = spotSpan_.firstLine;
  spot.kind = failed ? DoubtfulSpot::Kind::EngineFailed : DoubtfulSpot::Kind::KanjiNotInOutput;
  spot.action = failed ? "a sentence written in kana: " + std::string(engine) + " failed"
                       : "a sentence written in kana: its print holds " + std::string(detail) +
                             ", which the output has not";
  observer_->doubtfulSpot(spot);
}

void DocumentRun::notice(const std::string& text) {
  if (observer_ != nullptr) observer_->notice(text);
}

void DocumentRun::finish() {
  state_.checkCancel();
  if (spotsWanted_ && carry_ && openQuote_) observer_->doubtfulSpot(*openQuote_);
  summary_.inputLines = linesRead_;
  if (observer_ != nullptr) observer_->progress(linesDone_, bytesDone_);
  sink_.endText();
  if (state_.settings.outputMode == OutputMode::Ichitaro) {
    runList_.readRecords([this](std::string_view records) { sink_.writeAttributes(records); });
    sink_.writeControl(controlBlock(buildControlTemplate(), runList_.textLength()));
  }
}

}  // namespace

Converter::Converter(const Options& options, const Tables& tables)
    : state_(asPublicErrors([&] { return std::make_unique<State>(options, *tables.data_); })) {}

Converter::~Converter() = default;

std::string Converter::translateLine(std::string_view line) {
  return asPublicErrors([&] {
    State& s = *state_;
    s.scratch.assign(line);
    if (!s.translated()) {
      s.copy(s.scratch);
      return std::string(s.scratch);
    }
    if (s.decodesInput()) {
      if (!s.lineDecoder) s.lineDecoder.emplace();
      SjisString decoded;
      decodeKanaLine(*s.lineDecoder, s.scratch, 0, "", decoded);
    }
    // A line indented by less than a heading is a paragraph of its own.
    const bool paragraph = indentation(s.scratch) < 4;
    s.lineWork.prepare(s.scratch, false, line);
    s.lineWork.translate(s.scratch, s.lineCarry, s.translation);
    s.lineWork.finishJoined(s.translation);
    if (s.options.kanji) {
      const KanjiEngines& first = s.engines.front();
      KanjiLayout layout([&first](const KanaKanjiError* failed) -> KanaKanjiEngine* {
                           if (failed != nullptr) return nullptr;
                           return first.replacement ? first.replacement.get() : first.engine.get();
                         },
                         [](KanjiLayout::Trouble, std::string_view, std::string_view) {});
      giveUserDictionary(layout, s.dictionary);
      layout.setReadingChoice(!s.options.directConversion);
      layout.layOut(s.translation, paragraph);
    }
    if (!s.encodesOutput()) return std::string(s.translation);
    if (!s.lineEncoder) s.lineEncoder.emplace(s.encoderForm());
    std::string utf8;
    s.lineEncoder->append(s.translation, utf8);
    return utf8;
  });
}

void Converter::reset() { state_->lineCarry = 0; }

Summary Converter::convert(LineSource& source, LineSink& sink) {
  return asPublicErrors([&] {
    DocumentRun run(*state_, source, sink);
    return run.run();
  });
}

void Converter::setObserver(Observer* observer) { state_->observer = observer; }
void Converter::setCancelFlag(const std::atomic<bool>* cancel) { state_->cancel = cancel; }
void Converter::setWorkerThreads(int workers) { state_->workers = workers < 0 ? 0 : workers; }
const std::string& Converter::engineNotice() const { return state_->engineNotice; }
std::string Converter::engineName() const {
  if (state_->engines.empty()) return {};
  const KanjiEngines& first = state_->engines.front();
  const KanaKanjiEngine* engine = first.replacement ? first.replacement.get() : first.engine.get();
  return engine != nullptr ? std::string(engine->name()) : std::string();
}

}  // namespace kvt

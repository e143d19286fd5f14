// SPDX-License-Identifier: GPL-3.0-or-later
// kvt: Japanese Braille (NABCC text) to Shift-JIS print, as a library.
//
// Example: one line, then a whole document.
//
//   #include <kvt/kvt.h>
//
//   kvt::Options options;
//   options.output = kvt::Options::Output::HiraganaText;
//   kvt::Tables tables;                    // the built-in symbol pairs
//   tables.loadSymbolPairs("KVT-B.TBL");   // optional: false when it is missing
//   kvt::Converter converter(options, tables);
//   std::string print = converter.translateLine("[0LRU");  // "こんにちは" in Shift-JIS
//
//   kvt::FileSource in("doc.brf");
//   kvt::FileSink out("doc.TXT");
//   converter.convert(in, out);            // throws kvt::Error on a failure
//
// All text is Shift-JIS bytes in std::string, unless Options::utf8 says the
// documents are UTF-8 (the tables are read in either encoding). A Converter is used by one thread
// at a time; converters share nothing, so several may run on several threads.
#ifndef KVT_KVT_H_
#define KVT_KVT_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace kvt {

// Every failure of the library: what went wrong, as the program's messages
// tell failures apart, and a detail for people (the file, the cause).
class Error : public std::runtime_error {
 public:
  enum class Code {
    BadFileNameOrNumber,
    FileNotFound,
    DeviceIo,
    DiskFull,
    ReadPastEnd,  // the input, or a table, ends where a line was needed
    BadFileName,
    DeviceUnavailable,
    PermissionDenied,  // a write-protected file or medium
    DiskNotReady,
    General,    // any other failure
    Cancelled,  // the cancel flag was set
  };
  Error(Code code, const std::string& detail, std::string subject = {}, std::string cause = {},
        int systemError = 0)
      : std::runtime_error(detail),
        code_(code),
        subject_(std::move(subject)),
        cause_(std::move(cause)),
        systemError_(systemError) {}
  Code code() const { return code_; }
  // The file and the cause; may be empty.
  const char* detail() const { return what(); }
  // What the failure concerns, named as the caller spelled it (a file, a
  // table and its line, a program), when the library knows; the cause in the
  // program's own words (Shift-JIS), and the errno value behind it (0: none).
  const std::string& subject() const { return subject_; }
  const std::string& cause() const { return cause_; }
  int systemError() const { return systemError_; }

 private:
  Code code_;
  std::string subject_;
  std::string cause_;
  int systemError_;
};

// The switches of a conversion.
struct Options {
  // What the input lines are.
  enum class Input {
    Nabcc,         // NABCC Braille as people write it (letters in either case)
    PreConverted,  // NABCC Braille that an editor-file converter wrote
    Kana,          // kana text: translated as kana, not as Braille cells
    Print,         // print text: copied, only ruled lines emptied
  };
  // What is written.
  enum class Output {
    Ichitaro,      // the batch-input document: full-width text and two side files
    HiraganaText,  // full-width hiragana text
    HalfKatakana,  // half-width katakana text
  };
  // Which full-width characters become half-width in full-width output.
  enum class HalfWidth { None, DigitsOnly, AlphanumericsAndSymbols };

  Input input = Input::Nabcc;
  Output output = Output::Ichitaro;
  HalfWidth halfWidth = HalfWidth::None;
  bool directConversion = false;  // no orthography rules, no right trim
  bool cutSpaces = false;         // the space cut on every written line
  // Switch L: the Braille lines of a paragraph become one line of print. A
  // line at the margin continues the non-empty line before it unless that is
  // indented by 4 or more (a heading or an item) or either holds a form feed
  // (a page break); translated input only.
  bool joinParagraphs = false;
  // The documents are UTF-8 text. The text outputs are written in UTF-8 (by
  // the CP932 table, ～ as U+FF5E; a ヴ of hiragana text as ゔ), each line
  // followed by LF alone and the whole by no 0x1A; kana input is read as UTF-8
  // (a byte-order mark allowed, 〜 read as ～ and ゔ as ヴ), and a byte
  // sequence that is no UTF-8 or a character that Shift-JIS has not is a
  // General failure naming the line; print input is copied byte for byte.
  // The batch-input document has no UTF-8 form: the Converter refuses it
  // (Error, General). translateLine then takes and gives UTF-8 too.
  bool utf8 = false;
  // Switch M: kanji-kana print, as hiragana text (Output::HiraganaText) of
  // translated input laid out as modern print and converted sentence by
  // sentence by a kana-kanji engine. Paragraphs are always joined, and
  // cutSpaces and halfWidth have no effect. Any other output, or print input,
  // is refused (Error, General). The engine starts with the Converter.
  bool kanji = false;
  // The engine: "mozc", "kkc", or empty for Mozc when it can run here and
  // libkkc otherwise (Converter::engineNotice says why). A named engine that
  // cannot start, or an unknown name, makes the Converter throw Error
  // (General) naming the engine.
  std::string engine;
  // Where the Mozc engine makes its private home for the Converter's life;
  // empty: $TMPDIR, else /tmp.
  std::string engineDirectory;
  // How many paragraphs are converted at once, each by an engine of its own
  // (a Mozc server each), the output staying in order; the engines after the
  // first start when a document proves to need them. 0: as many as the cores
  // this process may use, at most 16 with libkkc and 8 with Mozc.
  int kanjiSessions = 0;
};

// The symbol pairs, the katakana word list and the user dictionary of
// kanji-kana print. A new Tables holds the built-in symbol pairs; loaded pairs
// come after them.
class Tables {
 public:
  Tables();
  ~Tables();
  Tables(const Tables& other);
  Tables& operator=(const Tables& other);

  // A pair table: lines in pairs, a Braille sequence, then its print text.
  // Returns false, loading nothing, when the file cannot be opened; a file that
  // ends after a sequence throws Error (ReadPastEnd).
  bool loadSymbolPairs(const std::string& path, const std::atomic<bool>* cancel = nullptr);
  void loadSymbolPairs(std::istream& in);
  // A word list: one word a line, in any kana form, kept in katakana.
  bool loadWordList(const std::string& path, const std::atomic<bool>* cancel = nullptr);
  void loadWordList(std::istream& in);
  // A user dictionary, used by kanji-kana print alone (Options::kanji): one
  // pair a line, a reading in any kana form, blanks (spaces, tabs or
  // full-width spaces), then the written form; empty lines and lines
  // beginning with # are skipped, and up to 1000 pairs are read. A Braille
  // word (between spaces or punctuation) whose reading, as the Braille spells
  // it or as the spelling corrections write it, is a pair's is written as the
  // pair says and kept out of the engine. A reading given twice keeps its
  // first written form. Returns false, loading nothing, when the file cannot
  // be opened; a line that is no pair (no written form, a reading that is not
  // kana alone) or is longer than 256 bytes in Shift-JIS throws Error
  // (General) naming it, and nothing of the file is loaded.
  bool loadUserDictionary(const std::string& path, const std::atomic<bool>* cancel = nullptr);
  void loadUserDictionary(std::istream& in);

  struct Data;

 private:
  friend class Converter;
  std::unique_ptr<Data> data_;
};

// Where a document's lines come from. readLine gives the next line without
// its line end, false at the end of the input.
class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual bool readLine(std::string& line) = 0;
  // The next line appended to `text`, whose bytes before it stay; false at the
  // end of the input. The converter reads this way, which spares a copy of
  // each line. The default goes through readLine. A source that overrides
  // this (TextSource does) and whose readLine a derived class changes must
  // have this changed too.
  virtual bool appendLine(std::string& text);
  // What failures concerning the lines name (a file's path, "-" for standard
  // input); may be empty.
  virtual std::string name() const { return {}; }
  // What the converter wants done while the source waits for input that has
  // not come yet (a pipe, a terminal): `idle` once before such a wait, to write
  // what is ready; `check` before each wait, which throws to abandon the read.
  // A source that never waits may ignore them.
  virtual void setWaitHooks(std::function<void()> idle, std::function<void()> check) {
    (void)idle;
    (void)check;
  }
};

// Lines of a file, a descriptor, a stream or bytes in memory, cut at CR LF or
// CR; NUL bytes are dropped and 0x1A ends the input.
class TextSource : public LineSource {
 public:
  ~TextSource() override;
  bool readLine(std::string& line) override;
  bool appendLine(std::string& text) override;
  void setWaitHooks(std::function<void()> idle, std::function<void()> check) override;
  std::string name() const override { return name_; }
  struct Reader;

 protected:
  TextSource();
  std::unique_ptr<Reader> reader_;
  std::function<void()> check_;
  std::string name_;
};

class FileSource : public TextSource {
 public:
  // Opens the file at once; a failure throws Error. An open that blocks (a
  // FIFO without a writer) gives up when `cancel` is set.
  explicit FileSource(const std::string& path, const std::atomic<bool>* cancel = nullptr);
  // Reads an open descriptor (standard input) and closes it at the end; its
  // name is "-".
  explicit FileSource(int fd);
  // The same for a descriptor whose first bytes were already read from it (to
  // look at them): the lines are those of `firstBytes` followed by the rest of
  // the descriptor, or of `firstBytes` alone when `endAfterThem`.
  FileSource(int fd, std::string_view firstBytes, bool endAfterThem);
};

class StreamSource : public TextSource {
 public:
  explicit StreamSource(std::istream& in);
};

class MemorySource : public TextSource {
 public:
  // The bytes must outlive the source.
  explicit MemorySource(std::string_view bytes);
};

// Where a document's output goes. writeLine gets each written line without its
// line end (CR LF), in order. After the last line, endText; then, for the
// batch-input document only, the side files' bytes: writeAttributes with the
// attribute records (in one or more pieces), then writeControl with the
// control block. After a failure nothing more is called.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void writeLine(std::string_view line) = 0;
  // A sink that takes several lines at once, each followed by CR LF, says so
  // here; it is then given runs of lines through writeText, as well as single
  // ones through writeLine. Meant for long documents written to plain text.
  virtual bool takesText() const { return false; }
  virtual void writeText(std::string_view lines) { (void)lines; }
  // Called before the first line when the text is UTF-8 (Options::utf8): the
  // lines are then UTF-8, those of writeText each followed by LF alone. The
  // sinks below then end each line with LF alone and write no 0x1A.
  virtual void beginUtf8Text() {}
  virtual void endText() {}
  virtual void writeAttributes(std::string_view records) { (void)records; }
  virtual void writeControl(std::string_view block) { (void)block; }
};

// The document as files: the text, each line followed by CR LF and the whole
// by the byte 0x1A (unless `endOfFileByte` is false), and for the batch-input
// document the side files `sideFileBase` + ".ATR" and ".CTL". The text file is
// created at once (an existing one is replaced), the side files after the text.
// On a failure the files stay as they stand.
class FileSink : public LineSink {
 public:
  // An open that blocks (a FIFO without a reader) gives up when `cancel` is set.
  explicit FileSink(const std::string& path, const std::string& sideFileBase = {},
                    bool endOfFileByte = true, const std::atomic<bool>* cancel = nullptr);
  // The text alone, without the byte 0x1A, to an open descriptor (standard
  // output), which it then owns; `name` is what failures name.
  FileSink(int fd, const std::string& name);
  ~FileSink() override;
  void writeLine(std::string_view line) override;
  bool takesText() const override { return true; }
  void writeText(std::string_view lines) override;
  void beginUtf8Text() override;
  void endText() override;
  void writeAttributes(std::string_view records) override;
  void writeControl(std::string_view block) override;
  struct Files;

 private:
  std::unique_ptr<Files> files_;
};

// The text to a stream, each line followed by CR LF, no 0x1A; no side files.
class StreamSink : public LineSink {
 public:
  explicit StreamSink(std::ostream& out) : out_(out) {}
  void writeLine(std::string_view line) override;
  bool takesText() const override { return true; }
  void writeText(std::string_view lines) override;
  void beginUtf8Text() override { lineEnd_ = "\n"; }

 private:
  std::ostream& out_;
  std::string_view lineEnd_ = "\r\n";
};

// The whole document in memory.
class MemorySink : public LineSink {
 public:
  std::string text;        // each line followed by CR LF (LF alone for UTF-8)
  std::string attributes;  // the batch-input document's side files
  std::string control;
  void writeLine(std::string_view line) override;
  bool takesText() const override { return true; }
  void writeText(std::string_view lines) override { text += lines; }
  void beginUtf8Text() override { lineEnd_ = "\n"; }
  void writeAttributes(std::string_view records) override { attributes += records; }
  void writeControl(std::string_view block) override { control = block; }

 private:
  std::string_view lineEnd_ = "\r\n";
};

// A place in the input that a proofreader should look at: where the
// conversion dropped cells or had to guess.
struct DoubtfulSpot {
  enum class Kind {
    BlankLineDropped,     // a third or later consecutive empty translated line
    UnknownPrefixedCell,  // a prefix cell and the cell after it that no list has: both dropped
    UnreadSymbol,         // a cell or cell pair that no rule reads: dropped
    RuledLineCleared,     // a line taken for a ruled line: emptied
    ThreeCellRunRemoved,  // a run of five or more "3" cells: removed
    ParenthesisOpen,      // a parenthesis still open at the end of its line
    CornerBracketOpen,    // a corner bracket still open at the end of its line
    ForeignQuoteOpen,     // a foreign-language quotation still open at the end of the document
    KatakanaKept,         // a character with no hiragana (ヵ, ヶ) in hiragana output
    DoubleByteKept,       // a double-byte character in half-width output
    // Kanji-kana print: a sentence written in its kana because the engine's
    // print holds a character that the output has not, or the engine failed
    // on it. inputLine is the first line of its paragraph.
    KanjiNotInOutput,
    EngineFailed,
  };
  std::uint64_t inputLine = 0;  // from 1
  std::size_t firstByte = 0;    // the cells concerned: [firstByte, endByte) of the line
  std::size_t endByte = 0;
  Kind kind = Kind::BlankLineDropped;
  std::string action;  // what was done, for people
  // The bytes of the line around the cells, as read (before any case folding,
  // substitution or joining): up to 10 characters either side, within the
  // line; of a spot longer than 40 characters, its first 40 alone. They begin
  // at byte excerptFirst; empty for a dropped blank line.
  std::string excerpt;
  std::size_t excerptFirst = 0;
};

// Told what happens during a document's conversion, on the converting thread.
class Observer {
 public:
  virtual ~Observer() = default;
  // Spots come in input order, each when the conversion has got past it (an
  // open quotation at the end); those found before a failure or a cancel
  // have all been told when convert throws.
  virtual void doubtfulSpot(const DoubtfulSpot& spot) { (void)spot; }
  // Whether doubtful spots are wanted at all. Finding where a line's spots lie
  // in its input takes time on a document that has millions of them; an
  // observer that ignores them says no, and then the conversion does not look.
  virtual bool wantsDoubtfulSpots() const { return true; }
  // A one-line notice for the user (UTF-8), at most once for each kind: the
  // kana-kanji engine failing on sentences, or giving way to another.
  virtual void notice(std::string_view text) { (void)text; }
  // Output line `outputLine` (from 1) was made of the input lines
  // firstInputLine to lastInputLine (more than one when lines were joined).
  virtual void lineWritten(std::uint64_t outputLine, std::uint64_t firstInputLine,
                           std::uint64_t lastInputLine) {
    (void)outputLine;
    (void)firstInputLine;
    (void)lastInputLine;
  }
  // Input lines and their bytes (line ends not counted) done so far; now and
  // then, and once at the end.
  virtual void progress(std::uint64_t lines, std::uint64_t bytes) {
    (void)lines;
    (void)bytes;
  }
};

// What a document's conversion did.
struct Summary {
  std::uint64_t inputLines = 0;
  std::uint64_t outputLines = 0;
};

class Converter {
 public:
  // The tables are copied.
  Converter(const Options& options, const Tables& tables);
  ~Converter();
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // One line's print text as a text output would hold it (the batch-input
  // shaping, which only turns tabs into spaces, is left out). The carry of an
  // open foreign-language quotation goes on to the next line.
  std::string translateLine(std::string_view line);
  // Forgets the carry of translateLine.
  void reset();

  // Converts a whole document: continuation lines are joined, at most two
  // consecutive empty translated lines are written. It starts afresh (the
  // carry of translateLine is not used). A document without a single line is
  // a ReadPastEnd failure. Throws Error; the sink has then had what was
  // written before the failure.
  Summary convert(LineSource& source, LineSink& sink);

  // Both optional; they must outlive the conversions.
  void setObserver(Observer* observer);
  // Checked between lines: once it is set, the conversion stops with Error
  // (Cancelled). It may be set from any thread, or from a signal handler.
  void setCancelFlag(const std::atomic<bool>* cancel);
  // Threads that translate beside the calling one, once a document has
  // proved long; 0 keeps every line on the calling thread. The output does
  // not depend on it. By default, what the machine offers.
  void setWorkerThreads(int workers);
  // Kanji-kana print: why the engine is not the preferred one (UTF-8, one
  // line), empty when it is or was named.
  const std::string& engineNotice() const;
  // The name of the engine in use ("Mozc", "libkkc"); empty without kanji.
  std::string engineName() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace kvt

#endif  // KVT_KVT_H_

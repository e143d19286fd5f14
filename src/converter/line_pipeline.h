// SPDX-License-Identifier: GPL-3.0-or-later
// The logical input lines of a document to their translations, in input
// order, exactly as one thread would make them. The calling thread does
// everything until the document has proved long (startBytes of lines); then
// lines are gathered into batches that worker threads prepare and translate
// while the caller reads on. Workers only translate: every translated line is
// handed on by one thread, the calling one (from push or pushBegun, handOut or
// flush) until the workers start, then the pipeline's writing thread.
//
// A worker starts each batch with the carry of an ordinary line end (no open
// foreign quotation); a line that the document's true carry reaches otherwise
// is translated again by the calling thread. The guess is nearly always right,
// and without it no batch could start before the one before it was done.
#ifndef KVT_CONVERTER_LINE_PIPELINE_H_
#define KVT_CONVERTER_LINE_PIPELINE_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "converter/line_work.h"
#include "text/utf8_codec.h"
#include "converter/settings.h"
#include "input/symbol_substitution.h"
#include "text/sjis.h"
#include "text/spot_notes.h"
#include "translate/word_list.h"

namespace kvt {

// The cores this process may use (its CPU affinity), at least 1.
int usableCores();
// The number of worker threads worth starting on this machine: none on one core.
int workerThreadsForThisMachine();

// What ends every written line.
inline constexpr std::string_view kOutputLineEnd = "\r\n";

// Where a logical line came from: its input lines and their bytes.
struct LineSpan {
  std::uint64_t firstLine = 0;
  std::uint64_t lastLine = 0;
  std::uint64_t bytes = 0;
  // How the line stands on the Braille page, for the joining of paragraphs
  // (paragraphs.h); set only when paragraphs are joined.
  bool continues = false;          // it may continue the line before it
  bool takesContinuation = false;  // the line after it may continue it
};

// Where an input line joined to the one before it begins in the logical line:
// the k-th join point of a span is its input line firstLine + k, whose text
// after its `indent` bytes of white space starts at byte `at`; the text of the
// line before it ends at `previousEnd` (the spaces between stand for the
// indentation).
struct JoinPoint {
  std::size_t previousEnd;
  std::size_t at;
  std::size_t indent;
};

class LinePipeline {
 public:
  struct Limits {
    int workers = 0;                        // 0: every line is done on the calling thread
    std::size_t startBytes = 1024 * 1024;   // lines are held, not handed out, up to this many bytes
    std::size_t batchBytes = 48 * 1024;     // a batch is handed out at this many input bytes
    std::size_t batchLines = 4096;          // ... or this many lines
    std::size_t longLineBytes = 64 * 1024;  // longer lines are done on the calling thread
    // Batches out at once, for each worker: the slack that keeps the reading
    // going while the batch that is to be written next is still being done.
    std::size_t batchesPerWorker = 2;
  };
  // Gets each translated line (it may change the string), whether its
  // translation was empty (before the space cut) and its span.
  using Deliver = std::function<void(SjisString& line, bool empty, const LineSpan& span)>;
  // Optional, for output that takes runs of lines: gets a line of a batch
  // followed by kOutputLineEnd, where it lies in the batch's output (lines that
  // follow one another there are neighbours in memory), instead of Deliver.
  // The text stays valid until batchEnd is called.
  struct TextDelivery {
    std::function<void(std::string_view lineAndEnd, bool empty, const LineSpan& span)> line;
    std::function<void()> batchEnd;
    // When set, the workers write the batches' lines in UTF-8 in this form,
    // each ended by LF alone, and `line` gets them so; the lines that reach
    // Deliver stay Shift-JIS.
    std::optional<Utf8Encoder::Form> encoding;
  };
  // Optional: gets the doubtful spots of a line (LineWork::spots) with the line
  // as it was pushed and its join points, just before the line is delivered,
  // for each line that has any. Without it no spots are noted.
  using SpotDelivery = std::function<void(std::span<const SpotNote> spots, std::string_view line,
                                          std::span<const JoinPoint> joins, const LineSpan& span)>;

  // The tables must outlive the pipeline. `foreignQuoteCarry` is the
  // document's carry between lines; it is final after flush.
  LinePipeline(const ConversionSettings& settings, const SymbolPairTable& pairTable,
               const WordList& wordList, std::string_view greekCellOrder,
               bool& foreignQuoteCarry, Deliver deliver, Limits limits,
               TextDelivery textDelivery = {}, SpotDelivery spotDelivery = {});
  // Stops the workers; lines not yet handed on are dropped.
  ~LinePipeline();
  LinePipeline(const LinePipeline&) = delete;
  LinePipeline& operator=(const LinePipeline&) = delete;

  // Takes a logical input line (emptied); `ruledChecked` as for
  // LineWork::prepare. Earlier lines may be delivered meanwhile; a failure of
  // the delivery, or of an earlier line's work, comes out here after the lines
  // before it were delivered. After a failure every call does nothing.
  // `joins` as for SpotDelivery.
  void push(SjisString& line, bool ruledChecked, const LineSpan& span,
            std::span<const JoinPoint> joins = {});
  // The same for a line read straight into the batch, which spares a copy of
  // every line: beginLine gives the text to append it to, where the line is
  // its last lineLength() bytes (handOut may move them, never the text);
  // pushBegun takes it. Nothing else may change the text in between.
  SjisString& beginLine() {
    if (!current_) current_ = freshBatch();
    lineStart_ = current_->input.size();
    begun_ = true;
    return current_->input;
  }
  std::size_t lineLength() const { return current_->input.size() - lineStart_; }
  void pushBegun(bool ruledChecked, const LineSpan& span, std::span<const JoinPoint> joins = {});
  // Forgets the line begun (the input ended, or failed, before it).
  void dropBegunLine();
  // Delivers every line pushed so far.
  void flush();
  // Hands out the lines pushed so far and delivers those that are done,
  // without waiting: for input that comes slowly.
  void handOut();
  // Waits, after a failure, until no line is being delivered on another
  // thread, so that the delivering side's state is the caller's again.
  void settle();

 private:
  // What the reading side keeps of a line besides its text, in 20 bytes (a
  // batch has thousands of lines): its span, its input lines counted from the
  // batch's first.
  struct PushedLine {
    std::uint32_t inputEnd;   // where it ends in the batch's input
    std::uint32_t firstLine;  // after the batch's firstLine
    std::uint32_t lastLine;   // the same
    std::uint32_t bytes;
    bool ruledChecked;
    bool continues;
    bool takesContinuation;
  };

  // A doubtful spot of a batch's line, in half the room of a SpotNote and its
  // line's index: a document may have millions.
  struct BatchSpot {
    std::uint32_t line;   // its index in the batch
    std::uint32_t first;  // as in SpotNote
    std::uint32_t end;
    SpotKind kind;
  };

  struct Batch {
    SjisString input;                    // the lines, one after another
    std::vector<PushedLine> pushed;      // each line's record
    std::uint64_t firstLine = 0;         // the first input line of its first line
    std::vector<JoinPoint> joins;        // of the joined lines
    std::vector<std::size_t> joinLines;  // the line of each
    // Filled by the worker.
    SjisString output;                    // each line's translation, then its line end
    std::vector<std::size_t> outputEnds;  // where each ends in output (before its line end)
    std::vector<std::uint8_t> empty;      // whether the translation was empty
    std::vector<std::uint8_t> carryIn;     // the carry each line was translated with
    std::vector<std::uint8_t> carryOut;    // ... and the carry it left
    std::vector<BatchSpot> spots;         // of the lines that have any, in order
    std::size_t prepared = 0;             // lines prepared
    std::size_t translated = 0;           // lines translated
    std::exception_ptr error;             // of line `translated`, when set
    bool done = false;                    // under mutex_

    std::size_t lines() const { return pushed.size(); }
    LineSpan span(std::size_t i) const {
      const PushedLine& line = pushed[i];
      return LineSpan{firstLine + line.firstLine, firstLine + line.lastLine, line.bytes,
                      line.continues, line.takesContinuation};
    }
    std::string_view line(std::size_t i) const;
    void reset();
  };

  void doInline(SjisString& line, bool ruledChecked, const LineSpan& span,
                std::span<const JoinPoint> joins);
  // Hands a batch to the workers (starting them), or does it here when none
  // could be started.
  void submit(std::unique_ptr<Batch> batch);
  void deliverHeld();
  // The batch being filled, or, while a line is begun in it, a batch of its
  // lines before that one.
  std::unique_ptr<Batch> takeCompleteLines();
  void startWorkers();
  void workerLoop();
  void work(std::unique_ptr<LineWork>& lineWork, std::optional<Utf8Encoder>& encoder,
            SjisString& scratch, SjisString& translation, Batch& batch);
  void writerLoop();
  // The failure of the delivery, if any, is thrown here.
  void throwFailure(std::unique_lock<std::mutex>& lock);
  void deliverBatch(Batch& batch);
  std::unique_ptr<Batch> freshBatch();
  void shrinkForReuse(Batch& batch) const;
  void recycle(std::unique_ptr<Batch> batch);
  // Waits on delivered_ until `done`, counted in deliveryWaiters_.
  template <typename Predicate>
  void waitForDelivery(std::unique_lock<std::mutex>& lock, Predicate done);

  // Read by every thread, set up once.
  const ConversionSettings& settings_;
  const SymbolPairTable& pairTable_;
  const WordList& wordList_;
  std::string_view greekCellOrder_;
  Limits limits_;
  Deliver deliver_;
  TextDelivery textDelivery_;
  SpotDelivery spotDelivery_;

  // The delivering side (the calling thread, or the writer once threaded). It
  // has cache lines of its own, apart from the reading side's below.
  alignas(64) LineWork inlineWork_;
  bool& carry_;
  SjisString inlineLine_;
  SjisString inlineOutput_;
  SjisString spotLine_;  // a long line as pushed, while its spots are noted
  SpotNotes lineSpots_;  // a batch's line's spots, handed on

  // The reading side: the calling thread's.
  alignas(64) std::unique_ptr<Batch> current_;  // being filled by push
  std::vector<std::unique_ptr<Batch>> held_;  // full batches held before startBytes
  std::size_t pushedBytes_ = 0;
  bool threaded_ = false;  // past startBytes: lines go in batches
  bool begun_ = false;     // a line is being read into current_ from lineStart_
  std::size_t lineStart_ = 0;
  bool failed_ = false;

  // Shared, under mutex_; a batch is its worker's from when it is taken until
  // it is done.
  alignas(64) std::mutex mutex_;
  std::condition_variable workAvailable_;
  std::condition_variable batchDone_;
  std::deque<Batch*> toDo_;                      // handed out, not yet taken
  std::deque<std::unique_ptr<Batch>> inFlight_;  // handed out, in input order
  std::vector<std::unique_ptr<Batch>> spare_;    // delivered batches, for reuse
  std::condition_variable delivered_;            // a batch was delivered, or delivery failed
  // Who waits, so that nobody is woken for nothing: workers for work, the
  // writer for the front batch, the reading side for a delivery.
  int idleWorkers_ = 0;
  bool writerWaiting_ = false;
  int deliveryWaiters_ = 0;
  std::exception_ptr failure_;                   // of a delivery: nothing more is delivered
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  std::thread writer_;  // delivers the batches once the document is long
};

}  // namespace kvt

#endif  // KVT_CONVERTER_LINE_PIPELINE_H_

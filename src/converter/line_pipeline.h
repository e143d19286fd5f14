// SPDX-License-Identifier: GPL-3.0-or-later
// The logical input lines of a run to the lines it writes, on several cores:
// lines are gathered into batches that worker threads prepare and translate
// while the reader goes on, and the results are handed on in input order,
// exactly as one thread would have made them.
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
#include <string_view>
#include <thread>
#include <vector>

#include "converter/line_work.h"
#include "converter/settings.h"
#include "input/symbol_substitution.h"
#include "text/sjis.h"
#include "translate/word_list.h"

namespace kvt {

// The number of worker threads worth starting on this machine: none on one core.
int workerThreadsForThisMachine();

// What ends every written line.
inline constexpr std::string_view kOutputLineEnd = "\r\n";

// Where the written lines go. With `lineByLine`, `line` gets each one (it may
// change the string); otherwise `text` gets runs of them, each line followed
// by kOutputLineEnd. They are called one at a time, in input order, but
// possibly on a worker thread.
struct LineOutput {
  bool lineByLine = false;
  std::function<void(SjisString& line)> line;
  std::function<void(std::string_view lines)> text;
};

class LinePipeline {
 public:
  struct Limits {
    int workers = 0;                        // 0: every line is done on the calling thread
    std::size_t batchBytes = 64 * 1024;     // a batch is handed out at this many input bytes
    std::size_t batchLines = 4096;          // ... or this many lines
    std::size_t longLineBytes = 64 * 1024;  // longer lines are done on the calling thread
  };

  // Of consecutive empty translated lines, only the first `maxBlankLines` are
  // written. The tables must outlive the pipeline. `foreignQuoteCarry` is the
  // run's carry between lines: the thread that writes lines keeps it, and it
  // is final after flush.
  LinePipeline(const ConversionSettings& settings, const SymbolPairTable& pairTable,
               const WordList& wordList, std::string_view greekCellOrder,
               std::int16_t& foreignQuoteCarry, long maxBlankLines, LineOutput output,
               Limits limits);
  // Stops the workers; lines not yet handed on are dropped.
  ~LinePipeline();
  LinePipeline(const LinePipeline&) = delete;
  LinePipeline& operator=(const LinePipeline&) = delete;

  // Takes a logical input line (emptied); `ruledChecked` as for
  // LineWork::prepare. Earlier lines may be written meanwhile; a failure of the
  // output, or of an earlier line's work, comes out here after the lines before
  // it were written.
  void push(SjisString& line, bool ruledChecked);
  // Writes every line pushed so far. After a failure it does nothing.
  void flush();
  // Hands on the lines pushed so far without waiting for them: for input that
  // comes slowly, whose lines should not wait for a batch to fill.
  void handOut();

 private:
  struct Batch {
    SjisString input;                    // the lines, one after another
    std::vector<std::size_t> inputEnds;  // where each ends in input
    std::vector<std::uint8_t> ruledChecked;
    // Filled by the worker.
    SjisString output;                    // each line's output, then CR LF
    std::vector<std::size_t> outputEnds;  // where each ends in output (before its CR LF)
    std::vector<std::uint8_t> empty;      // whether the translation was empty
    std::vector<std::int16_t> carryIn;    // the carry each line was translated with
    std::vector<std::int16_t> carryOut;   // ... and the carry it left
    std::size_t prepared = 0;             // lines prepared
    std::size_t translated = 0;           // lines translated
    std::exception_ptr error;             // of line `translated`, when set
    bool done = false;

    std::size_t lines() const { return inputEnds.size(); }
    std::string_view line(std::size_t i) const;
    void reset();
  };

  void doInline(SjisString& line, bool ruledChecked);
  void submitCurrent();
  void startWorkers();
  void workerLoop();
  void work(std::unique_ptr<LineWork>& lineWork, SjisString& scratch, SjisString& translation,
            Batch& batch);
  // Writes the finished batches at the front, one thread at a time; `lock`
  // holds mutex_ and is released while a batch is written.
  void commitFinished(std::unique_lock<std::mutex>& lock);
  void commit(Batch& batch);
  // Commits the current batch on the calling thread (no batch is out).
  void commitHere();
  // The failure of an earlier line or of the output, if any, is thrown here
  // (once; the pipeline stays failed).
  void throwFailure(std::unique_lock<std::mutex>& lock);
  // One translated line to the output, through the blank-line limit.
  void deliver(SjisString& line, bool empty);
  void deliverRange(std::string_view text, bool empty);
  void writePending();
  std::unique_ptr<Batch> freshBatch();
  void recycle(std::unique_ptr<Batch> batch);

  const ConversionSettings& settings_;
  const SymbolPairTable& pairTable_;
  const WordList& wordList_;
  std::string_view greekCellOrder_;
  Limits limits_;
  std::unique_ptr<Batch> current_;  // being filled by push
  bool failed_ = false;             // a failure has been thrown: nothing more is written

  // The writing side: used by one thread at a time, the one that is
  // committing (or the caller's, when no batch is out). It starts a cache
  // line of its own, as do the shared fields: the reading thread's fields
  // above are read for every line, and a line they shared with fields that a
  // committing thread writes for every line would go back and forth.
  alignas(64) long blankLineRun_ = 0;
  long maxBlankLines_;
  std::int16_t& carry_;
  LineOutput output_;
  LineWork inlineWork_;
  SjisString inlineLine_;
  SjisString inlineOutput_;
  // Written lines of the batch being committed that are still to go out at once.
  const char* pendingStart_ = nullptr;
  std::size_t pendingSize_ = 0;

  // Shared, under mutex_; a batch is its worker's from when it is taken until
  // it is done.
  alignas(64) std::mutex mutex_;
  std::condition_variable workAvailable_;
  std::condition_variable committed_;  // a batch was written, or writing failed
  std::deque<Batch*> toDo_;            // handed out, not yet taken
  std::deque<std::unique_ptr<Batch>> inFlight_;  // handed out, in input order
  std::vector<std::unique_ptr<Batch>> spare_;    // written batches, for reuse
  bool committing_ = false;
  std::exception_ptr failure_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace kvt

#endif  // KVT_CONVERTER_LINE_PIPELINE_H_

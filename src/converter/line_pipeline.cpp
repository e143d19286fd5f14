// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/line_pipeline.h"

#include <pthread.h>
#include <sched.h>

#include <csignal>
#include <new>
#include <system_error>
#include <utility>

#include "text/line_buffer.h"

namespace kvt {

namespace {

// More workers than this gain little: the reading thread is then the slower
// end, and the batches out at once would take more memory.
constexpr int kMaxWorkers = 12;

}  // namespace

int workerThreadsForThisMachine() {
  int cores = 0;
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
#endif
  if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
  if (cores <= 1) return 0;
  return cores < kMaxWorkers ? cores : kMaxWorkers;
}

std::string_view LinePipeline::Batch::line(std::size_t i) const {
  const std::size_t start = i == 0 ? 0 : inputEnds[i - 1];
  return std::string_view(input).substr(start, inputEnds[i] - start);
}

void LinePipeline::Batch::reset() {
  input.clear();
  inputEnds.clear();
  ruledChecked.clear();
  output.clear();
  outputEnds.clear();
  empty.clear();
  prepared = 0;
  translated = 0;
  error = nullptr;
  done = false;
}

LinePipeline::LinePipeline(const ConversionSettings& settings, const SymbolPairTable& pairTable,
                           const WordList& wordList, std::string_view greekCellOrder,
                           std::int16_t& foreignQuoteCarry, long maxBlankLines,
                           LineOutput output, Limits limits)
    : settings_(settings),
      pairTable_(pairTable),
      wordList_(wordList),
      greekCellOrder_(greekCellOrder),
      limits_(limits),
      maxBlankLines_(maxBlankLines),
      carry_(foreignQuoteCarry),
      output_(std::move(output)),
      inlineWork_(settings, pairTable, wordList, greekCellOrder) {}

LinePipeline::~LinePipeline() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  workAvailable_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void LinePipeline::push(SjisString& line, bool ruledChecked) {
  if (limits_.workers <= 0 || line.size() > limits_.longLineBytes) {
    // A long line gains nothing from the batches and would only be held
    // longer; it is done here, after every line before it.
    flush();
    doInline(line, ruledChecked);
    return;
  }
  if (!current_) current_ = freshBatch();
  Batch& batch = *current_;
  batch.input += line;
  batch.inputEnds.push_back(batch.input.size());
  batch.ruledChecked.push_back(ruledChecked);
  line.clear();
  if (batch.input.size() >= limits_.batchBytes || batch.lines() >= limits_.batchLines) {
    submitCurrent();
  }
}

void LinePipeline::flush() {
  if (failed_) return;
  handOut();  // with fewer lines than one batch, no thread is started for them
  if (threads_.empty()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  committed_.wait(lock, [this] { return failure_ || (inFlight_.empty() && !committing_); });
  throwFailure(lock);
}

void LinePipeline::handOut() {
  if (failed_ || !current_ || current_->lines() == 0) return;
  if (threads_.empty()) {
    commitHere();
  } else {
    submitCurrent();
  }
}

void LinePipeline::throwFailure(std::unique_lock<std::mutex>& lock) {
  if (!failure_) return;
  failed_ = true;
  const std::exception_ptr failure = failure_;
  lock.unlock();
  std::rethrow_exception(failure);
}

void LinePipeline::doInline(SjisString& line, bool ruledChecked) {
  try {
    const bool empty =
        inlineWork_.prepareAndTranslateTaking(line, ruledChecked, carry_, inlineOutput_);
    deliver(inlineOutput_, empty);
  } catch (...) {
    failed_ = true;
    throw;
  }
  clearLineBuffer(inlineOutput_);
}

std::unique_ptr<LinePipeline::Batch> LinePipeline::freshBatch() {
  std::unique_ptr<Batch> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!spare_.empty()) {
      batch = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (!batch) return std::make_unique<Batch>();
  batch->reset();
  return batch;
}

// Called under mutex_, or where no other thread runs.
void LinePipeline::recycle(std::unique_ptr<Batch> batch) {
  // A batch keeps its buffers unless a long line has grown them.
  const std::size_t kept = 4 * limits_.batchBytes;
  clearLineBuffer(batch->input, kept);
  clearLineBuffer(batch->output, 2 * kept);
  spare_.push_back(std::move(batch));
}

void LinePipeline::startWorkers() {
  // The workers leave SIGINT to the main thread, whose blocking reads and
  // waits it must interrupt.
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  try {
    for (int k = 0; k < limits_.workers; ++k) threads_.emplace_back([this] { workerLoop(); });
  } catch (const std::system_error&) {
    // Fewer threads than asked for; with none, the lines are done here.
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (threads_.empty()) limits_.workers = 0;
}

void LinePipeline::submitCurrent() {
  if (threads_.empty()) startWorkers();
  if (threads_.empty()) {
    commitHere();  // no thread could be started
    return;
  }
  std::unique_ptr<Batch> batch = std::move(current_);
  std::unique_lock<std::mutex> lock(mutex_);
  throwFailure(lock);
  toDo_.push_back(batch.get());
  inFlight_.push_back(std::move(batch));
  workAvailable_.notify_one();
  // Bounded memory: at most two batches per worker are out at once.
  committed_.wait(lock, [this] { return failure_ || inFlight_.size() < 2 * threads_.size(); });
  throwFailure(lock);
}

void LinePipeline::commitHere() {
  std::unique_ptr<Batch> batch = std::move(current_);
  try {
    commit(*batch);
  } catch (...) {
    failed_ = true;
    throw;
  }
  recycle(std::move(batch));
}

void LinePipeline::workerLoop() {
  // Made with the first batch, and kept with their capacity.
  std::unique_ptr<LineWork> lineWork;
  SjisString scratch;
  SjisString translation;
  for (;;) {
    Batch* batch;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      workAvailable_.wait(lock, [this] { return stopping_ || !toDo_.empty(); });
      if (stopping_) return;
      batch = toDo_.front();
      toDo_.pop_front();
    }
    work(lineWork, scratch, translation, *batch);
    std::unique_lock<std::mutex> lock(mutex_);
    batch->done = true;
    commitFinished(lock);
  }
}

// Each batch starts from the carry of an ordinary line end; a line that the
// run's true carry reaches differently is translated again when it is written.
void LinePipeline::work(std::unique_ptr<LineWork>& lineWork, SjisString& scratch,
                        SjisString& translation, Batch& batch) {
  const std::size_t lines = batch.lines();
  try {
    if (!lineWork) {
      lineWork = std::make_unique<LineWork>(settings_, pairTable_, wordList_, greekCellOrder_);
    }
    batch.outputEnds.reserve(lines);
    batch.empty.reserve(lines);
    batch.carryIn.resize(lines);
    batch.carryOut.resize(lines);
    std::int16_t carry = 0;
    for (std::size_t i = 0; i < lines; ++i) {
      scratch.assign(batch.line(i));
      lineWork->prepare(scratch, batch.ruledChecked[i] != 0);
      batch.prepared = i + 1;
      batch.carryIn[i] = carry;
      const bool empty = lineWork->translate(scratch, carry, translation);
      batch.carryOut[i] = carry;
      batch.empty.push_back(empty);
      batch.output += translation;
      batch.outputEnds.push_back(batch.output.size());
      batch.output += kOutputLineEnd;
      batch.translated = i + 1;
    }
  } catch (...) {
    batch.error = std::current_exception();
  }
  clearLineBuffer(scratch, limits_.longLineBytes);
  clearLineBuffer(translation, 4 * limits_.longLineBytes);
}

// The thread that finds the front batch done writes it, and the done ones
// after it, so that the output never waits for the reader.
void LinePipeline::commitFinished(std::unique_lock<std::mutex>& lock) {
  if (committing_) return;  // the committing thread will find this batch
  committing_ = true;
  while (!failure_ && !stopping_ && !inFlight_.empty() && inFlight_.front()->done) {
    std::unique_ptr<Batch> batch = std::move(inFlight_.front());
    inFlight_.pop_front();
    lock.unlock();
    std::exception_ptr failure;
    try {
      commit(*batch);
    } catch (...) {
      failure = std::current_exception();
      pendingSize_ = 0;
    }
    lock.lock();
    if (failure) failure_ = failure;
    try {
      recycle(std::move(batch));
    } catch (const std::bad_alloc&) {
      // Not kept for reuse: a later batch is allocated afresh.
    }
    committed_.notify_all();
  }
  committing_ = false;
  committed_.notify_all();
}

// Writes the batch's lines in order with the run's carry. A line whose worker
// had another carry, or that the worker did not reach, is done again here.
void LinePipeline::commit(Batch& batch) {
  const std::size_t ending = output_.lineByLine ? 0 : kOutputLineEnd.size();
  for (std::size_t i = 0; i < batch.lines(); ++i) {
    if (i < batch.translated && batch.carryIn[i] == carry_) {
      carry_ = batch.carryOut[i];
      const std::size_t start = i == 0 ? 0 : batch.outputEnds[i - 1] + kOutputLineEnd.size();
      deliverRange(std::string_view(batch.output).substr(start, batch.outputEnds[i] - start + ending),
                   batch.empty[i] != 0);
      continue;
    }
    // The worker's failure stands when it did not depend on the carry.
    if (i == batch.translated && batch.error &&
        (i >= batch.prepared || batch.carryIn[i] == carry_)) {
      writePending();
      std::rethrow_exception(batch.error);
    }
    inlineLine_.assign(batch.line(i));
    inlineWork_.prepare(inlineLine_, batch.ruledChecked[i] != 0);
    const bool empty = inlineWork_.translate(inlineLine_, carry_, inlineOutput_);
    deliver(inlineOutput_, empty);
  }
  writePending();
}

void LinePipeline::deliver(SjisString& line, bool empty) {
  blankLineRun_ = empty ? blankLineRun_ + 1 : 0;
  if (blankLineRun_ > maxBlankLines_) return;
  writePending();
  if (output_.lineByLine) {
    output_.line(line);
  } else {
    output_.text(line);
    output_.text(kOutputLineEnd);
  }
}

// A line of a batch's output (with its CR LF unless line by line); the lines
// that follow one another there go out together.
void LinePipeline::deliverRange(std::string_view text, bool empty) {
  blankLineRun_ = empty ? blankLineRun_ + 1 : 0;
  if (blankLineRun_ > maxBlankLines_) return;
  if (output_.lineByLine) {
    inlineLine_.assign(text);
    output_.line(inlineLine_);
    return;
  }
  if (pendingSize_ > 0 && pendingStart_ + pendingSize_ == text.data()) {
    pendingSize_ += text.size();
    return;
  }
  writePending();
  pendingStart_ = text.data();
  pendingSize_ = text.size();
}

void LinePipeline::writePending() {
  if (pendingSize_ == 0) return;
  const std::string_view text(pendingStart_, pendingSize_);
  pendingSize_ = 0;
  output_.text(text);
}

}  // namespace kvt

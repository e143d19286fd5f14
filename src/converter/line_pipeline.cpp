// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/line_pipeline.h"

#include <pthread.h>
#include <sched.h>

#include <csignal>
#include <limits>
#include <new>
#include <system_error>
#include <utility>

#include "text/line_buffer.h"

namespace kvt {

namespace {

// More workers than this gain little: the calling thread is then the slower
// end, and the batches out at once would take more memory.
constexpr int kMaxWorkers = 12;

// A batch's input stays below 2 GiB and its lines fewer than 2^30, so that a
// line's end in it, a spot's bytes and a line's index fit in 32 bits; at least
// one batch per worker is out at once.
LinePipeline::Limits bounded(LinePipeline::Limits limits) {
  constexpr std::size_t kMax = std::size_t{1} << 30;
  if (limits.batchBytes > kMax) limits.batchBytes = kMax;
  if (limits.longLineBytes > kMax) limits.longLineBytes = kMax;
  if (limits.batchLines > kMax) limits.batchLines = kMax;
  if (limits.batchesPerWorker < 1) limits.batchesPerWorker = 1;
  return limits;
}

}  // namespace

int usableCores() {
  int cores = 0;
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
#endif
  if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
  return cores < 1 ? 1 : cores;
}

int workerThreadsForThisMachine() {
  const int cores = usableCores();
  if (cores <= 1) return 0;
  return cores < kMaxWorkers ? cores : kMaxWorkers;
}

std::string_view LinePipeline::Batch::line(std::size_t i) const {
  const std::size_t start = i == 0 ? 0 : pushed[i - 1].inputEnd;
  return std::string_view(input).substr(start, pushed[i].inputEnd - start);
}

void LinePipeline::Batch::reset() {
  input.clear();
  pushed.clear();
  joins.clear();
  joinLines.clear();
  spots.clear();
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
                           bool& foreignQuoteCarry, Deliver deliver, Limits limits,
                           TextDelivery textDelivery, SpotDelivery spotDelivery)
    : settings_(settings),
      pairTable_(pairTable),
      wordList_(wordList),
      greekCellOrder_(greekCellOrder),
      limits_(bounded(limits)),
      deliver_(std::move(deliver)),
      textDelivery_(std::move(textDelivery)),
      spotDelivery_(std::move(spotDelivery)),
      inlineWork_(settings, pairTable, wordList, greekCellOrder),
      carry_(foreignQuoteCarry) {
  inlineWork_.noteSpots(static_cast<bool>(spotDelivery_));
}

LinePipeline::~LinePipeline() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  workAvailable_.notify_all();
  batchDone_.notify_all();
  for (std::thread& t : threads_) t.join();
  if (writer_.joinable()) writer_.join();
}

void LinePipeline::push(SjisString& line, bool ruledChecked, const LineSpan& span,
                        std::span<const JoinPoint> joins) {
  if (failed_) return;
  if (line.size() > limits_.longLineBytes) {
    try {
      pushedBytes_ += line.size();
      flush();
      doInline(line, ruledChecked, span, joins);
    } catch (...) {
      failed_ = true;
      throw;
    }
    return;
  }
  beginLine() += line;
  line.clear();
  pushBegun(ruledChecked, span, joins);
}

void LinePipeline::dropBegunLine() {
  if (!begun_) return;
  begun_ = false;
  current_->input.resize(lineStart_);
}

void LinePipeline::pushBegun(bool ruledChecked, const LineSpan& span,
                             std::span<const JoinPoint> joins) {
  if (failed_) {
    dropBegunLine();
    return;
  }
  begun_ = false;
  Batch& batch = *current_;
  try {
    const std::size_t size = batch.input.size() - lineStart_;
    pushedBytes_ += size;
    if (batch.pushed.empty()) batch.firstLine = span.firstLine;
    // The record holds what a line of a batch can have; another is done alone.
    constexpr std::uint64_t kMaxRecorded = std::numeric_limits<std::uint32_t>::max();
    if (size > limits_.longLineBytes || span.bytes > kMaxRecorded ||
        span.firstLine < batch.firstLine || span.lastLine - batch.firstLine > kMaxRecorded) {
      // A long line gains nothing from the batches and would only be held
      // longer; it is done here, after every line before it. It leaves with
      // the buffer that it grew, and the lines before it get a copy.
      SjisString line = std::move(batch.input);
      batch.input.assign(line, 0, lineStart_);
      line.erase(0, lineStart_);
      flush();
      doInline(line, ruledChecked, span, joins);
      return;
    }
    batch.pushed.push_back({static_cast<std::uint32_t>(batch.input.size()),
                            static_cast<std::uint32_t>(span.firstLine - batch.firstLine),
                            static_cast<std::uint32_t>(span.lastLine - batch.firstLine),
                            static_cast<std::uint32_t>(span.bytes), ruledChecked, span.continues,
                            span.takesContinuation});
    if (!joins.empty()) {
      batch.joins.insert(batch.joins.end(), joins.begin(), joins.end());
      batch.joinLines.insert(batch.joinLines.end(), joins.size(), batch.lines() - 1);
    }
    const bool full =
        batch.input.size() >= limits_.batchBytes || batch.lines() >= limits_.batchLines;
    if (!threaded_) {
      // Until the document has proved long, its lines are only held: a short
      // one is done on this thread when it ends, without a thread started.
      // Without workers nothing is gained by holding: each batch is done here
      // once full, so that memory stays bounded and output flows.
      if (full && limits_.workers == 0) {
        deliverBatch(*current_);
        recycle(std::move(current_));
        return;
      }
      if (full) held_.push_back(std::move(current_));
      if (limits_.workers > 0 && pushedBytes_ >= limits_.startBytes) {
        threaded_ = true;
        for (std::unique_ptr<Batch>& heldBatch : held_) submit(std::move(heldBatch));
        held_.clear();
      }
      return;
    }
    if (full) submit(std::move(current_));
  } catch (...) {
    failed_ = true;
    throw;
  }
}

std::unique_ptr<LinePipeline::Batch> LinePipeline::takeCompleteLines() {
  if (!begun_) return std::move(current_);
  // The line being read stays where it is, alone in the batch.
  std::unique_ptr<Batch> complete = freshBatch();
  Batch& from = *current_;
  complete->input.assign(from.input, 0, lineStart_);
  from.input.erase(0, lineStart_);
  lineStart_ = 0;
  std::swap(complete->pushed, from.pushed);
  complete->firstLine = from.firstLine;
  std::swap(complete->joins, from.joins);
  std::swap(complete->joinLines, from.joinLines);
  return complete;
}

// The held lines, done on this thread, in order.
void LinePipeline::deliverHeld() {
  if (current_ && current_->lines() > 0) held_.push_back(takeCompleteLines());
  for (std::unique_ptr<Batch>& batch : held_) {
    deliverBatch(*batch);
    recycle(std::move(batch));
  }
  held_.clear();
}

void LinePipeline::flush() {
  dropBegunLine();
  if (failed_) return;
  try {
    if (!threaded_) {
      deliverHeld();
      return;
    }
    if (current_ && current_->lines() > 0) submit(std::move(current_));
    std::unique_lock<std::mutex> lock(mutex_);
    waitForDelivery(lock, [this] { return failure_ || inFlight_.empty(); });
    throwFailure(lock);
  } catch (...) {
    failed_ = true;
    throw;
  }
}

void LinePipeline::handOut() {
  if (failed_) return;
  try {
    if (!threaded_) {
      deliverHeld();
      return;
    }
    // The writing thread delivers the lines as soon as they are done.
    if (current_ && current_->lines() > 0) submit(takeCompleteLines());
  } catch (...) {
    failed_ = true;
    throw;
  }
}

void LinePipeline::settle() {
  std::unique_lock<std::mutex> lock(mutex_);
  waitForDelivery(lock, [this] { return failure_ || inFlight_.empty(); });
}

template <typename Predicate>
void LinePipeline::waitForDelivery(std::unique_lock<std::mutex>& lock, Predicate done) {
  ++deliveryWaiters_;
  delivered_.wait(lock, done);
  --deliveryWaiters_;
}

void LinePipeline::throwFailure(std::unique_lock<std::mutex>& lock) {
  if (!failure_) return;
  const std::exception_ptr failure = failure_;
  lock.unlock();
  std::rethrow_exception(failure);
}

void LinePipeline::doInline(SjisString& line, bool ruledChecked, const LineSpan& span,
                            std::span<const JoinPoint> joins) {
  // The spots are shown in the line as it was pushed, which is let go before
  // the output takes its memory.
  if (spotDelivery_) spotLine_ = line;
  inlineWork_.prepareAndBeginTaking(line, ruledChecked, spotLine_, carry_);
  if (spotDelivery_ && !inlineWork_.spots().empty()) {
    spotDelivery_(inlineWork_.spots(), spotLine_, joins, span);
  }
  clearLineBuffer(spotLine_);
  const bool empty = inlineWork_.finishTaking(inlineOutput_);
  deliver_(inlineOutput_, empty, span);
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

void LinePipeline::shrinkForReuse(Batch& batch) const {
  // A batch keeps its buffers unless a long line has grown them.
  const std::size_t kept = 4 * limits_.batchBytes;
  clearLineBuffer(batch.input, kept);
  clearLineBuffer(batch.output, 2 * kept);
}

void LinePipeline::recycle(std::unique_ptr<Batch> batch) {
  shrinkForReuse(*batch);
  std::lock_guard<std::mutex> lock(mutex_);
  spare_.push_back(std::move(batch));
}

void LinePipeline::startWorkers() {
  // The workers leave SIGINT to the calling thread, whose blocking reads and
  // waits it must interrupt.
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  try {
    writer_ = std::thread([this] { writerLoop(); });
    for (int k = 0; k < limits_.workers; ++k) threads_.emplace_back([this] { workerLoop(); });
  } catch (const std::system_error&) {
    // Fewer threads than asked for; with no worker, the lines are done here.
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void LinePipeline::submit(std::unique_ptr<Batch> batch) {
  if (!writer_.joinable() && threads_.empty()) startWorkers();
  std::unique_lock<std::mutex> lock(mutex_);
  throwFailure(lock);
  if (threads_.empty() || !writer_.joinable()) {
    // No thread could be started: the batch is done here, after those out.
    waitForDelivery(lock, [this] { return failure_ || inFlight_.empty(); });
    throwFailure(lock);
    lock.unlock();
    deliverBatch(*batch);
    recycle(std::move(batch));
    return;
  }
  toDo_.push_back(batch.get());
  inFlight_.push_back(std::move(batch));
  // Bounded memory: at most batchesPerWorker batches per worker are out at once.
  const auto room = [this] {
    return failure_ || inFlight_.size() < limits_.batchesPerWorker * threads_.size();
  };
  // A worker is woken only when one waits, and after the lock is let go, so
  // that it does not wake only to wait for the lock.
  const bool wake = idleWorkers_ > 0;
  const bool full = !room();
  lock.unlock();
  if (wake) workAvailable_.notify_one();
  if (!full) return;
  lock.lock();
  waitForDelivery(lock, room);
  throwFailure(lock);
}

// The one thread that delivers the batches, in order, once the document is
// long: the reading thread goes on meanwhile.
void LinePipeline::writerLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    writerWaiting_ = true;
    batchDone_.wait(lock, [this] {
      return stopping_ || (!failure_ && !inFlight_.empty() && inFlight_.front()->done);
    });
    writerWaiting_ = false;
    if (stopping_) return;
    // The front batch is this thread's until it is popped: the other threads
    // only add batches behind it.
    Batch& batch = *inFlight_.front();
    lock.unlock();
    std::exception_ptr failure;
    try {
      deliverBatch(batch);
    } catch (...) {
      failure = std::current_exception();
    }
    shrinkForReuse(batch);
    lock.lock();
    std::unique_ptr<Batch> delivered = std::move(inFlight_.front());
    inFlight_.pop_front();
    if (failure) failure_ = failure;
    try {
      spare_.push_back(std::move(delivered));
    } catch (const std::bad_alloc&) {
      // Not kept for reuse: a later batch is made afresh.
    }
    if (deliveryWaiters_ > 0) {
      lock.unlock();
      delivered_.notify_all();
      lock.lock();
    }
  }
}

void LinePipeline::workerLoop() {
  // Made with the first batch, and kept with their capacity.
  std::unique_ptr<LineWork> lineWork;
  std::optional<Utf8Encoder> encoder;
  SjisString scratch;
  SjisString translation;
  for (;;) {
    Batch* batch;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ++idleWorkers_;
      workAvailable_.wait(lock, [this] { return stopping_ || !toDo_.empty(); });
      --idleWorkers_;
      if (stopping_) return;
      batch = toDo_.front();
      toDo_.pop_front();
    }
    work(lineWork, encoder, scratch, translation, *batch);
    bool front;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      batch->done = true;
      // The writer waits only for the front batch.
      front = writerWaiting_ && inFlight_.front().get() == batch;
    }
    if (front) batchDone_.notify_one();
  }
}

void LinePipeline::work(std::unique_ptr<LineWork>& lineWork, std::optional<Utf8Encoder>& encoder,
                        SjisString& scratch, SjisString& translation, Batch& batch) {
  const std::size_t lines = batch.lines();
  try {
    if (!lineWork) {
      lineWork = std::make_unique<LineWork>(settings_, pairTable_, wordList_, greekCellOrder_);
      lineWork->noteSpots(static_cast<bool>(spotDelivery_));
    }
    if (textDelivery_.encoding && !encoder) encoder.emplace(*textDelivery_.encoding);
    batch.outputEnds.reserve(lines);
    batch.empty.reserve(lines);
    batch.carryIn.resize(lines);
    batch.carryOut.resize(lines);
    bool carry = false;
    for (std::size_t i = 0; i < lines; ++i) {
      const std::string_view given = batch.line(i);
      scratch.assign(given);
      lineWork->prepare(scratch, batch.pushed[i].ruledChecked, given);
      batch.prepared = i + 1;
      batch.carryIn[i] = carry;
      const bool empty = lineWork->translate(scratch, carry, translation);
      batch.carryOut[i] = carry;
      for (const SpotNote& spot : lineWork->spots()) {
        batch.spots.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(spot.first),
                               static_cast<std::uint32_t>(spot.end), spot.kind});
      }
      batch.empty.push_back(empty);
      if (encoder) {
        encoder->append(translation, batch.output);
        batch.outputEnds.push_back(batch.output.size());
        batch.output += '\n';
      } else {
        batch.output += translation;
        batch.outputEnds.push_back(batch.output.size());
        batch.output += kOutputLineEnd;
      }
      batch.translated = i + 1;
    }
  } catch (...) {
    batch.error = std::current_exception();
  }
  clearLineBuffer(scratch, limits_.longLineBytes);
  clearLineBuffer(translation, 4 * limits_.longLineBytes);
}

// Hands on the batch's lines in order with the document's carry. A line whose
// worker had another carry, or that the worker did not reach, is done again.
void LinePipeline::deliverBatch(Batch& batch) {
  const std::size_t lineEnd = textDelivery_.encoding ? 1 : kOutputLineEnd.size();
  std::size_t spotAt = 0;  // the first spot of line i, or of a line after it
  std::size_t joinAt = 0;  // the same for the join points; moved on only for spots
  // The join points of line i, for its spots.
  const auto joinsOf = [&](std::size_t i) {
    while (joinAt < batch.joinLines.size() && batch.joinLines[joinAt] < i) ++joinAt;
    std::size_t end = joinAt;
    while (end < batch.joinLines.size() && batch.joinLines[end] == i) ++end;
    return std::span<const JoinPoint>(batch.joins).subspan(joinAt, end - joinAt);
  };
  for (std::size_t i = 0; i < batch.lines(); ++i) {
    const LineSpan span = batch.span(i);
    const std::size_t spotsFrom = spotAt;
    while (spotAt < batch.spots.size() && batch.spots[spotAt].line == i) ++spotAt;
    if (i < batch.translated && (batch.carryIn[i] != 0) == carry_) {
      carry_ = batch.carryOut[i] != 0;
      if (spotAt > spotsFrom) {
        lineSpots_.clear();
        for (std::size_t k = spotsFrom; k < spotAt; ++k) {
          const BatchSpot& spot = batch.spots[k];
          lineSpots_.push_back({spot.kind, spot.first, spot.end});
        }
        spotDelivery_(lineSpots_, batch.line(i), joinsOf(i), span);
      }
      const std::size_t start = i == 0 ? 0 : batch.outputEnds[i - 1] + lineEnd;
      const std::string_view text =
          std::string_view(batch.output).substr(start, batch.outputEnds[i] - start);
      if (textDelivery_.line) {
        textDelivery_.line(std::string_view(text.data(), text.size() + lineEnd),
                           batch.empty[i] != 0, span);
      } else {
        inlineOutput_.assign(text);
        deliver_(inlineOutput_, batch.empty[i] != 0, span);
      }
      continue;
    }
    // The worker's failure stands when it did not depend on the carry.
    if (i == batch.translated && batch.error &&
        (i >= batch.prepared || (batch.carryIn[i] != 0) == carry_)) {
      if (textDelivery_.batchEnd) textDelivery_.batchEnd();
      std::rethrow_exception(batch.error);
    }
    const std::string_view given = batch.line(i);
    inlineLine_.assign(given);
    inlineWork_.prepare(inlineLine_, batch.pushed[i].ruledChecked, given);
    const bool empty = inlineWork_.translate(inlineLine_, carry_, inlineOutput_);
    if (!inlineWork_.spots().empty()) spotDelivery_(inlineWork_.spots(), given, joinsOf(i), span);
    deliver_(inlineOutput_, empty, span);
  }
  if (textDelivery_.batchEnd) textDelivery_.batchEnd();
}

}  // namespace kvt

// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/kanji_sessions.h"

#include <chrono>
#include <utility>

namespace kvt {

namespace {

// How often a caller waiting for a session looks at its check.
constexpr std::chrono::milliseconds kCheckSlice{50};

}  // namespace

int kanjiSessionsForThisMachine(int most) {
  const int cores = usableCores();
  return cores < most ? cores : most;
}

KanjiSessions::KanjiSessions(std::vector<KanjiEngines>& engines, StartEngine startEngine,
                             std::size_t maxInFlight, const std::atomic<bool>* cancel,
                             Write write, Check check, SetUpLayout setUpLayout)
    : engines_(engines),
      startEngine_(std::move(startEngine)),
      maxInFlight_(maxInFlight < 1 ? 1 : maxInFlight),
      cancel_(cancel),
      write_(std::move(write)),
      check_(std::move(check)),
      setUpLayout_(std::move(setUpLayout)) {}

KanjiSessions::~KanjiSessions() { stop(); }

bool KanjiSessions::cancelled() const {
  return cancel_ != nullptr && cancel_->load(std::memory_order_relaxed);
}

void KanjiSessions::add(SjisString& line, bool paragraph, const LineSpan& span) {
  auto job = std::make_unique<Job>();
  job->line.swap(line);
  job->paragraph = paragraph;
  job->span = span;
  std::unique_lock lock(mutex_);
  for (;;) {
    writeHead(lock);
    const bool full = paragraphsHeld_ >= maxInFlight_ ||
                      (paragraphsHeld_ > 0 && bytesHeld_ + job->line.size() > kMaxBytesInFlight);
    if (!full) break;
    jobDone_.wait_for(lock, kCheckSlice);
    if (check_) {
      lock.unlock();
      check_();
      lock.lock();
    }
    // After a cancel that the check lets pass, nothing more is converted.
    if (cancelled()) return;
  }
  ++paragraphsHeld_;
  bytesHeld_ += job->line.size();
  toDo_.push_back(job.get());
  order_.push_back(std::move(job));
  // Another session is started when this paragraph would otherwise wait.
  if (toDo_.size() > waiting_ + starting_ && threads_.size() < engines_.size()) startSession();
  workAvailable_.notify_one();
}

void KanjiSessions::then(std::function<void()> action) {
  std::unique_lock lock(mutex_);
  if (order_.empty()) {
    lock.unlock();
    action();
    return;
  }
  auto job = std::make_unique<Job>();
  job->isAction = true;
  job->action = std::move(action);
  job->done = true;
  order_.push_back(std::move(job));
  writeHead(lock);
}

void KanjiSessions::writeDone() {
  std::unique_lock lock(mutex_);
  writeHead(lock);
}

void KanjiSessions::finish() {
  std::unique_lock lock(mutex_);
  for (;;) {
    writeHead(lock);
    // A paragraph that a cancel cut short stops the writing: the caller
    // abandons the rest.
    if (order_.empty() || order_.front()->done) return;
    jobDone_.wait_for(lock, kCheckSlice);
    if (check_) {
      lock.unlock();
      check_();
      lock.lock();
    }
  }
}

void KanjiSessions::abandon() {
  // What no session has taken is never converted; the sessions end their
  // paragraphs between sentences.
  stop();
  std::unique_lock lock(mutex_);
  writeHead(lock);
  order_.clear();
  paragraphsHeld_ = 0;
  bytesHeld_ = 0;
}

void KanjiSessions::drop() {
  {
    std::lock_guard lock(mutex_);
    toDo_.clear();
  }
  stop();
  order_.clear();
  paragraphsHeld_ = 0;
  bytesHeld_ = 0;
}

void KanjiSessions::writeHead(std::unique_lock<std::mutex>& lock) {
  while (!order_.empty() && order_.front()->done) {
    // A paragraph that a cancel cut short is never written, nor what follows.
    if (!order_.front()->isAction && !order_.front()->converted) return;
    std::unique_ptr<Job> job = std::move(order_.front());
    order_.pop_front();
    if (!job->isAction) {
      --paragraphsHeld_;
      bytesHeld_ -= job->line.size();
    }
    // Written without the lock, so that the sessions go on meanwhile.
    lock.unlock();
    if (job->isAction) {
      job->action();
    } else {
      write_(job->line, job->span, job->reports);
    }
    lock.lock();
  }
}

// Called with mutex_ held.
void KanjiSessions::startSession() {
  const std::size_t index = threads_.size();
  ++starting_;
  threads_.emplace_back([this, index] { sessionLoop(index); });
}

void KanjiSessions::sessionLoop(std::size_t index) {
  KanjiEngines& mine = engines_[index];
  if (mine.engine == nullptr && mine.replacement == nullptr && !mine.startFailed &&
      !cancelled()) {
    try {
      mine.engine = startEngine_();
    } catch (const KanaKanjiError&) {
      // The sessions that did start do the work.
      mine.startFailed = true;
    }
  }
  {
    std::lock_guard lock(mutex_);
    --starting_;
  }
  if (mine.engine == nullptr && mine.replacement == nullptr) return;
  Job* current = nullptr;
  KanjiLayout layout(
      [this, index, &current](const KanaKanjiError* failed) {
        return engineFor(index, failed, *current);
      },
      [&current](KanjiLayout::Trouble trouble, std::string_view detail, std::string_view engine) {
        current->reports.push_back(
            {false, trouble, std::string(detail), std::string(engine)});
      });
  if (setUpLayout_) setUpLayout_(layout);
  std::unique_lock lock(mutex_);
  for (;;) {
    ++waiting_;
    workAvailable_.wait(lock, [this] { return stopping_ || !toDo_.empty(); });
    --waiting_;
    if (stopping_) return;
    current = toDo_.front();
    toDo_.pop_front();
    lock.unlock();
    bool converted = !cancelled();
    if (converted) {
      layout.layOut(current->line, current->paragraph);
      converted = !cancelled();
    }
    lock.lock();
    current->converted = converted;
    current->done = true;
    jobDone_.notify_all();
  }
}

// A session's engine for the next sentence: none once cancelled (the rest of
// the paragraph is not converted); after a failure of Mozc, libkkc for the
// rest of the run (Mozc's stream is out of step after a lost answer).
KanaKanjiEngine* KanjiSessions::engineFor(std::size_t index, const KanaKanjiError* failed,
                                          Job& job) {
  if (cancelled()) return nullptr;
  KanjiEngines& mine = engines_[index];
  if (mine.replacement) return mine.replacement.get();
  if (failed == nullptr) return mine.engine.get();
  if (mine.engine == nullptr || mine.engine->name() != "Mozc") return nullptr;
  try {
    mine.replacement = makeKkcEngine();
  } catch (const KanaKanjiError&) {
    return nullptr;
  }
  job.reports.push_back({true, KanjiLayout::Trouble::EngineFailed,
                         "Mozc failed (" + failed->reason() + "); converting the rest with libkkc",
                         "Mozc"});
  mine.engine.reset();  // its server is stopped now
  return mine.replacement.get();
}

void KanjiSessions::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (Job* job : toDo_) job->done = true;
    toDo_.clear();
  }
  workAvailable_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  std::lock_guard lock(mutex_);
  stopping_ = false;
}

}  // namespace kvt

// SPDX-License-Identifier: GPL-3.0-or-later
// Kanji-kana print of a whole document on several conversion sessions at once.
// A session is a thread with an engine and a KanjiLayout of its own (engines
// are not shared: a Mozc engine is one helper and server, and libkkc's decoder
// keeps state while it decodes). Paragraphs go to whichever session is free,
// and come back to the caller in the order they were given, each with what
// its session was told while converting it.
//
// Sessions start as they are needed: the first uses the engine that the
// Converter started, another starts (its engine on its own thread) only when
// a paragraph waits and every running session is busy, so a short document
// never waits for engines it does not need. Memory stays bounded: at most
// maxInFlight paragraphs, and about kMaxBytesInFlight of them, are held.
//
// Every call but the constructor's is made by one thread, the caller's, which
// alone writes; the sessions only convert.
#ifndef KVT_CONVERTER_KANJI_SESSIONS_H_
#define KVT_CONVERTER_KANJI_SESSIONS_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "converter/kanji_layout.h"
#include "converter/line_pipeline.h"
#include "kanji/kana_kanji_engine.h"
#include "text/sjis.h"

namespace kvt {

// The sessions a machine is worth: the cores this process may use, at most
// `most`.
int kanjiSessionsForThisMachine(int most);
// The most sessions worth running: libkkc's throughput grows with the cores;
// Mozc's, whose servers are heavier, no longer past 8 (measured on 15 cores).
inline constexpr int kMostKkcSessions = 16;
inline constexpr int kMostMozcSessions = 8;

// A session's engines; they outlive the threads (a Converter keeps them for
// its next document). `replacement` is libkkc once it has taken a failed
// Mozc's place; `startFailed` says that the engine could not start.
struct KanjiEngines {
  std::unique_ptr<KanaKanjiEngine> engine;
  std::unique_ptr<KanaKanjiEngine> replacement;
  bool startFailed = false;
};

class KanjiSessions {
 public:
  // Held paragraphs beyond one take no more than this many bytes.
  static constexpr std::size_t kMaxBytesInFlight = 4 * 1024 * 1024;

  // What a session was told while converting a paragraph: a sentence written
  // in kana (KanjiLayout's report), or a notice for the user (UTF-8), such as
  // a failed Mozc giving way to libkkc.
  struct Report {
    bool isNotice = false;
    KanjiLayout::Trouble trouble = KanjiLayout::Trouble::EngineFailed;
    std::string detail;  // the notice's text, or the trouble's detail
    std::string engine;
  };
  // Gets each converted paragraph, in order, with its reports.
  using Write =
      std::function<void(SjisString& line, const LineSpan& span, std::span<const Report> reports)>;
  // Starts the engine of a session after the first (on that session's
  // thread); throws KanaKanjiError when it cannot.
  using StartEngine = std::function<std::unique_ptr<KanaKanjiEngine>()>;
  // Called while the caller waits for a session; it may throw to stop waiting
  // (a cancel).
  using Check = std::function<void()>;
  // Sets up each session's layout before its first paragraph (the user
  // dictionary, the reading choice); it runs on the session's thread.
  using SetUpLayout = std::function<void(KanjiLayout& layout)>;

  // engines.size() is the number of sessions; engines[0].engine has started.
  // `cancel` (optional) ends the conversions between sentences: what is not
  // converted then is dropped.
  KanjiSessions(std::vector<KanjiEngines>& engines, StartEngine startEngine,
                std::size_t maxInFlight, const std::atomic<bool>* cancel, Write write,
                Check check, SetUpLayout setUpLayout = {});
  // Stops the sessions; paragraphs not yet written are dropped.
  ~KanjiSessions();
  KanjiSessions(const KanjiSessions&) = delete;
  KanjiSessions& operator=(const KanjiSessions&) = delete;

  // Takes a joined line for conversion (emptied), `paragraph` as for
  // KanjiLayout::layOut. It may first write what is done, and wait for a
  // session when too much is held.
  void add(SjisString& line, bool paragraph, const LineSpan& span);
  // Runs `action` in order: once everything given before it is written (at
  // once when nothing is held).
  void then(std::function<void()> action);
  // Writes, without waiting, the paragraphs done at the head of the order.
  void writeDone();
  // Waits until everything given is written, or up to a paragraph that a
  // cancel cut short.
  void finish();
  // After a cancel: the sessions stop converting; the paragraphs converted
  // before it at the head of the order are written, the rest dropped; actions
  // held after them are dropped too.
  void abandon();
  // Stops the sessions and drops everything held (after a failed write).
  void drop();

 private:
  struct Job {
    bool isAction = false;
    std::function<void()> action;
    SjisString line;
    bool paragraph = false;
    LineSpan span;
    std::vector<Report> reports;
    bool done = false;       // under mutex_
    bool converted = false;  // done, and not cut short by a cancel
  };

  void startSession();
  void sessionLoop(std::size_t index);
  void convert(std::size_t index, KanjiLayout& layout, Job& job);
  KanaKanjiEngine* engineFor(std::size_t index, const KanaKanjiError* failed, Job& job);
  bool cancelled() const;
  // Writes the head while it is done, up to a paragraph that a cancel cut short.
  void writeHead(std::unique_lock<std::mutex>& lock);
  void stop();

  std::vector<KanjiEngines>& engines_;
  StartEngine startEngine_;
  const std::size_t maxInFlight_;
  const std::atomic<bool>* cancel_;
  Write write_;
  Check check_;
  SetUpLayout setUpLayout_;

  std::mutex mutex_;
  std::condition_variable workAvailable_;
  std::condition_variable jobDone_;
  std::deque<std::unique_ptr<Job>> order_;  // given, not yet written
  std::deque<Job*> toDo_;                   // paragraphs not yet taken by a session
  std::size_t paragraphsHeld_ = 0;          // in order_
  std::size_t bytesHeld_ = 0;
  std::size_t waiting_ = 0;   // sessions waiting for work
  std::size_t starting_ = 0;  // sessions starting their engines
  bool stopping_ = false;
  std::vector<std::thread> threads_;  // one a started session, in engines_'s order
};

}  // namespace kvt

#endif  // KVT_CONVERTER_KANJI_SESSIONS_H_

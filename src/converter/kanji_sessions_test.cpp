// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/kanji_sessions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kvt/kvt.h"

namespace kvt {
namespace {

// Brackets each part of its input; fails on だめ. Each conversion takes a
// moment that depends on its input, so that sessions finish out of order.
class SlowBrackets final : public KanaKanjiEngine {
 public:
  explicit SlowBrackets(std::function<void()> onConvert) : onConvert_(std::move(onConvert)) {}
  std::string_view name() const override { return "brackets"; }
  std::string convert(std::string_view hiragana) override {
    if (onConvert_) onConvert_();
    std::this_thread::sleep_for(std::chrono::microseconds(300 * (hiragana.size() % 7)));
    if (hiragana.find("だめ") != std::string_view::npos) throw KanaKanjiError("brackets", "no");
    std::string print = "【";
    for (const char c : hiragana) print += c == ' ' ? std::string("】 【") : std::string(1, c);
    return print + "】";
  }

 private:
  std::function<void()> onConvert_;
};

// Everything an observer hears, as one list of lines.
class Transcript : public Observer {
 public:
  void doubtfulSpot(const DoubtfulSpot& spot) override {
    events.push_back("spot " + std::to_string(spot.inputLine) + " " + spot.action);
  }
  void notice(std::string_view text) override { events.push_back("notice " + std::string(text)); }
  void lineWritten(std::uint64_t out, std::uint64_t first, std::uint64_t last) override {
    events.push_back("line " + std::to_string(out) + " " + std::to_string(first) + "-" +
                     std::to_string(last));
  }
  void progress(std::uint64_t lines, std::uint64_t bytes) override {
    events.push_back("progress " + std::to_string(lines) + " " + std::to_string(bytes));
  }
  std::vector<std::string> events;
};

// A kana document of many paragraphs: sentences of several lengths, some that
// the engine fails on, Latin words kept out of it, headings, and runs of
// empty lines whose third is dropped.
std::string document() {
  const char* const sentences[] = {"あめが ふる。", "だめ。", "ゆきが ふる ひ。",
                                   "ABC の ほん。",  "かぜ。", "はれた そらに くも。"};
  std::string text;
  for (int k = 0; k < 240; ++k) {
    text += k % 17 == 0 ? "    みだし\n" : "  ";
    text += sentences[k % 6];
    text += "\n";
    if (k % 3 == 0) text += std::string(sentences[(k + 1) % 6]) + "\n";  // a continuation line
    if (k % 29 == 0) text += "\n\n\n";
  }
  return text;
}

struct Outcome {
  std::string text;
  std::vector<std::string> events;
  int enginesStarted = 0;
};

// The document converted with `sessions` sessions; `cancelAfter` sets the
// cancel flag at that conversion (0: never).
Outcome convertWith(int sessions, int cancelAfter = 0) {
  Outcome run;
  std::atomic<bool> cancel{false};
  std::atomic<int> conversions{0};
  std::atomic<int> started{0};
  const std::function<void()> onConvert = [&] {
    if (++conversions == cancelAfter) cancel = true;
  };
  setEngineFactory([&](std::string_view, const std::string&) {
    ++started;
    return EngineChoice{std::make_unique<SlowBrackets>(onConvert), ""};
  });
  Options options;
  options.output = Options::Output::HiraganaText;
  options.input = Options::Input::Kana;
  options.utf8 = true;
  options.kanji = true;
  options.kanjiSessions = sessions;
  {
    Converter converter(options, Tables());
    setEngineFactory({});
    Transcript transcript;
    converter.setObserver(&transcript);
    converter.setCancelFlag(&cancel);
    const std::string input = document();
    MemorySource in(input);
    MemorySink out;
    try {
      converter.convert(in, out);
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), Error::Code::Cancelled);
      run.events.push_back("cancelled");
    }
    run.text = out.text;
    run.events.insert(run.events.end(), transcript.events.begin(), transcript.events.end());
  }
  run.enginesStarted = started;
  return run;
}

// Paragraphs that finish out of order on several sessions come out, with
// everything the observer hears, exactly as one session gives them.
TEST(KanjiSessionsTest, SeveralSessionsWriteWhatOneDoes) {
  const Outcome one = convertWith(1);
  ASSERT_NE(one.text.find("【あめがふる】"), std::string::npos) << one.text.substr(0, 200);
  ASSERT_NE(one.text.find("だめ。"), std::string::npos);
  const Outcome four = convertWith(4);
  EXPECT_EQ(one.enginesStarted, 1);
  EXPECT_GT(four.enginesStarted, 1);
  EXPECT_EQ(four.text, one.text);
  EXPECT_EQ(four.events, one.events);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> found;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    found.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return found;
}

// A cancel in the middle: what is written is the start of the whole output,
// line for line, with no paragraph missing or out of place.
TEST(KanjiSessionsTest, ACancelKeepsTheOrder) {
  const Outcome whole = convertWith(1);
  for (const int sessions : {1, 4}) {
    const Outcome cut = convertWith(sessions, 150);
    ASSERT_FALSE(cut.events.empty());
    EXPECT_EQ(cut.events.front(), "cancelled");
    const std::vector<std::string> all = lines(whole.text);
    const std::vector<std::string> written = lines(cut.text);
    ASSERT_LT(written.size(), all.size()) << sessions;
    EXPECT_EQ(written, std::vector<std::string>(all.begin(), all.begin() + written.size()))
        << sessions;
    EXPECT_TRUE(cut.text.empty() || cut.text.back() == '\n') << sessions;
  }
}

}  // namespace
}  // namespace kvt

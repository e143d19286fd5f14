// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/kanji_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kvt/kvt.h"
#include "unit_support.h"

namespace kvt {
namespace {

using test::sjis;

// Converts the inputs it knows, gives any other back as it is, and fails on
// "だめ"; it keeps what it was given.
class FakeEngine final : public KanaKanjiEngine {
 public:
  // Any name but "Mozc" will do: KanjiSessions::engineFor looks for that name before it puts
  // libkkc in an engine's place, so a failure of this engine leaves the sentence in kana.
  std::string_view name() const override { return "fake"; }
  std::string convert(std::string_view hiragana) override {
    // Kept before the throw below, so that a sentence the engine fails on is listed among the
    // inputs too.
    inputs.emplace_back(hiragana);
    // The keys are whole inputs as convertSentence builds them: no 。, and one space where print
    // stood between two kana pieces. std::less<> lets find() take the string_view without making a
    // string of it.
    static const std::map<std::string, std::string, std::less<>> kPrint = {
        {"きょうははれ", "今日は晴れ"}, {"あめ", "雨"},       {"ゆき", "雪"},
        {"にん", "人"},                 {"かな", "仮名"},     {"かな かな", "仮名 仮名"},
        {"みだし", "見出し"},           {"しかる", "𠮟る"},   {"ゔぁいおりん", "ヴァイオリン"},
        {"という", "と言う"},
    };
    if (hiragana == "だめ") throw KanaKanjiError("fake", "it cannot");
    const auto found = kPrint.find(hiragana);
    // Giving the input back keeps its spaces, so the count of parts still matches the kana pieces
    // and the layout accepts the print.
    return found != kPrint.end() ? found->second : std::string(hiragana);
  }
  std::vector<std::string> inputs;
};

// One call of the layout's Report, less the engine's name; the defaulted comparison lets whole
// vectors go to EXPECT_EQ.
struct Trouble {
  KanjiLayout::Trouble kind;
  std::string detail;
  bool operator==(const Trouble&) const = default;
};

struct LayoutCase {
  const char* what;
  const char* text;  // the hiragana text of a joined line (UTF-8 here)
  bool paragraph;
  const char* print;
  // One entry for each sentence that holds kana, in order; a line without any leaves it empty.
  std::vector<std::string> engineInputs;
  std::vector<Trouble> troubles;
};

// With kLong2 this makes 150 + 100 = 250 kana, over kMaxSentenceKana (200), while either run alone
// fits in a sentence.
const std::string kLong1 = [] {
  std::string s;
  for (int i = 0; i < 150; ++i) s += "あ";
  return s;
}();
const std::string kLong2 = [] {
  std::string s;
  for (int i = 0; i < 100; ++i) s += "い";
  return s;
}();

TEST(KanjiLayoutTest, Layout) {
  // At the space the layout has 150 kana and counts 100 in the next word; 250 > 200, so the
  // sentence ends there. The 。 is no kana and is not counted. The space itself is not printed, so
  // the cut shows in the engine's inputs alone.
  const std::string longText = kLong1 + "　" + kLong2 + "。";
  const std::string longPrint = "　" + kLong1 + kLong2 + "。";
  const LayoutCase cases[] = {
      {"a paragraph: one full-width space, word spaces gone", "　　きょうは　はれ。", true,
       "　今日は晴れ。", {"きょうははれ"}, {}},
      {"each sentence on its own", "あめ。　ゆき。", true, "　雨。雪。", {"あめ", "ゆき"}, {}},
      {"Latin words keep their space, half-width", "ｌｉｎｕｘ　ｉｓ　ｆｒｅｅ　という", true,
       "　linux is freeと言う", {"という"}, {}},
      {"digits half-width, out of the engine's input", "１２３　にん", true, "　123人", {"にん"},
       {}},
      {"a heading keeps its indentation", "　　　　みだし", false, "　　　　見出し", {"みだし"},
       {}},
      {"punctuation kept out and full-width", "「かな」", true, "　「仮名」", {"かな"}, {}},
      {"the kana around a Latin word in one input", "かな　ａ　かな", true, "　仮名a仮名",
       {"かな かな"}, {}},
      {"ヴ goes to the engine as ゔ", "ヴぁいおりん", true, "　ヴァイオリン",
       {"ゔぁいおりん"}, {}},
      {"an empty line", "　　", true, "", {}, {}},
      {"a character Shift-JIS has not: the kana", "しかる", true, "　しかる", {"しかる"},
       {{KanjiLayout::Trouble::NotInShiftJis, "𠮟"}}},
      {"the engine failing: the kana", "だめ。　あめ。", true, "　だめ。雨。", {"だめ", "あめ"},
       {{KanjiLayout::Trouble::EngineFailed, "it cannot"}}},
      {"a long sentence is cut at a word space", longText.c_str(), true, longPrint.c_str(),
       {kLong1, kLong2}, {}},
  };
  for (const LayoutCase& c : cases) {
    FakeEngine engine;
    std::vector<Trouble> troubles;
    // The same engine comes back even after a failure. convertSentence takes that as having no
    // replacement, reports the trouble and writes the kana instead of trying again without end.
    KanjiLayout layout([&](const KanaKanjiError*) -> KanaKanjiEngine* { return &engine; },
                       [&](KanjiLayout::Trouble kind, std::string_view detail, std::string_view) {
                         troubles.push_back({kind, std::string(detail)});
                       });
    SjisString line = sjis(c.text);
    layout.layOut(line, c.paragraph);
    EXPECT_EQ(line, sjis(c.print)) << c.what;
    EXPECT_EQ(engine.inputs, c.engineInputs) << c.what;
    EXPECT_EQ(troubles, c.troubles) << c.what;
  }
}

// The text as the Braille reads: each word goes to the engine in the reading
// chosen for it, or, found in the user dictionary by either reading, is
// written as the dictionary says, out of the engine's input.
TEST(KanjiLayoutTest, ReadingsAndTheUserDictionary) {
  // The second entry has the spelling of the rules, so とーきょー in a text misses at first and is
  // found by its corrected reading.
  UserDictionary dictionary;
  dictionary.add(sjis("やまだ"), sjis("山田"));
  dictionary.add(sjis("とうきょう"), sjis("東京都"));
  struct Case {
    const char* text;
    const char* print;
    std::vector<std::string> engineInputs;
  };
  // A dictionary word must be the whole run of kana. In とーきょーえ and やまだわ the particle belongs to
  // the run, so neither is found and both go to the engine, with え read as へ and わ as は. The ー of
  // ゆーざー stays in the chosen reading.
  const Case cases[] = {
      {"ゆーざーわ　とーきょーえ　いく。", "　ゆーざーはとうきょうへいく。",
       {"ゆーざーはとうきょうへいく"}},
      {"やまだ　なまえ。", "　山田なまえ。", {"なまえ"}},
      {"とーきょー　かな　やまだわ", "　東京都かなやまだは", {"かなやまだは"}},
  };
  for (const Case& c : cases) {
    FakeEngine engine;
    KanjiLayout layout([&](const KanaKanjiError*) -> KanaKanjiEngine* { return &engine; },
                       [](KanjiLayout::Trouble, std::string_view, std::string_view) {});
    layout.setUserDictionary(&dictionary);
    SjisString line = sjis(c.text);
    layout.layOut(line, true);
    EXPECT_EQ(line, sjis(c.print)) << c.text;
    EXPECT_EQ(engine.inputs, c.engineInputs) << c.text;
  }
  // Without the choice (switch D), the Braille's spelling.
  FakeEngine engine;
  KanjiLayout layout([&](const KanaKanjiError*) -> KanaKanjiEngine* { return &engine; },
                     [](KanjiLayout::Trouble, std::string_view, std::string_view) {}, &dictionary);
  // This turns off the corrected readings, not the dictionary: やまだ is still found as it is spelled
  // and so is missing from the input expected below.
  layout.setReadingChoice(false);
  SjisString line = sjis("ゆーざーわ　とーきょーえ　やまだ");
  layout.layOut(line, true);
  EXPECT_EQ(engine.inputs, std::vector<std::string>{"ゆーざーわとーきょーえ"});
}

// Spots and notices of a whole document converted with a fake engine.
class Recorder : public Observer {
 public:
  void doubtfulSpot(const DoubtfulSpot& spot) override { spots.push_back(spot); }
  void notice(std::string_view text) override { notices.emplace_back(text); }
  std::vector<DoubtfulSpot> spots;
  std::vector<std::string> notices;
};

TEST(KanjiLayoutTest, ConverterWithAnEngine) {
  setEngineFactory([](std::string_view, const std::string&) {
    return EngineChoice{std::make_unique<FakeEngine>(), "fake chosen"};
  });
  Options options;
  options.output = Options::Output::HiraganaText;
  options.kanji = true;
  options.utf8 = true;
  options.input = Options::Input::Kana;
  Converter converter(options, Tables());
  // The factory is shared by the whole program, so it is put back at once for the tests that
  // follow; this converter keeps the fake engine.
  setEngineFactory({});
  EXPECT_EQ(converter.engineNotice(), "fake chosen");
  EXPECT_EQ(converter.engineName(), "fake");
  Recorder recorder;
  converter.setObserver(&recorder);
  // だめ。 (it fails), then a heading みだし, then あめ continued by ゆき (one
  // sentence the engine does not know): a
  // paragraph of two lines.
  MemorySource in("  だめ。\n\n    みだし\n  あめ\nゆき\n  だめ。\n");
  MemorySink out;
  converter.convert(in, out);
  // あめ and ゆき are both known to the fake, but the joined あめゆき is not, so their staying in kana
  // shows that the two lines went in as one sentence. The heading's four spaces become four
  // full-width ones, a paragraph's two become one.
  EXPECT_EQ(out.text, "\u3000だめ。\n\n\u3000\u3000\u3000\u3000見出し\n\u3000あめゆき\n\u3000だめ。\n");
  // ASSERT, since the lines below index the spots and must not run when there are fewer.
  ASSERT_EQ(recorder.spots.size(), 2u);
  EXPECT_EQ(recorder.spots[0].kind, DoubtfulSpot::Kind::EngineFailed);
  EXPECT_EQ(recorder.spots[0].inputLine, 1u);
  EXPECT_EQ(recorder.spots[1].inputLine, 6u);
  // Said once.
  EXPECT_EQ(recorder.notices, std::vector<std::string>{
                                  "fake failed (it cannot); such sentences are written in kana"});
}

// The translation leaves the long marks and particles to the layout, which
// chooses the readings; with D the engine gets the Braille's spelling.
TEST(KanjiLayoutTest, ConverterGivesTheChosenReadings) {
  for (const bool direct : {false, true}) {
    // Set anew on each pass, because the pass before has put the usual factory back.
    setEngineFactory([](std::string_view, const std::string&) {
      return EngineChoice{std::make_unique<FakeEngine>(), ""};
    });
    Options options;
    options.output = Options::Output::HiraganaText;
    options.kanji = true;
    options.utf8 = true;
    options.input = Options::Input::Kana;
    options.directConversion = direct;
    Converter converter(options, Tables());
    setEngineFactory({});
    MemorySource in("  ゆーざーわ　とーきょーえ\n");
    MemorySink out;
    converter.convert(in, out);
    // The fake knows neither spelling and gives its input back, so the output shows the very
    // reading that the engine got.
    EXPECT_EQ(out.text, direct ? "\u3000ゆーざーわとーきょーえ\n" : "\u3000ゆーざーはとうきょうへ\n");
    EXPECT_EQ(converter.translateLine("  ゆーざーわ"), direct ? "\u3000ゆーざーわ" : "\u3000ゆーざーは");
  }
}

// Stands for a Mozc whose server stops answering.
class SilentMozc final : public KanaKanjiEngine {
 public:
  // KanjiSessions::engineFor compares this name; with another spelling there would be no change to
  // libkkc.
  std::string_view name() const override { return "Mozc"; }
  std::string convert(std::string_view) override {
    throw KanaKanjiError("Mozc", "the Mozc server did not answer within 5000 ms");
  }
};

// The replacement comes from makeKkcEngine, not from the factory, so this test needs a libkkc that
// can start; otherwise the sentences stay in kana and it fails.
TEST(KanjiLayoutTest, LibkkcTakesOverFromMozc) {
  setEngineFactory([](std::string_view, const std::string&) {
    return EngineChoice{std::make_unique<SilentMozc>(), ""};
  });
  Options options;
  options.output = Options::Output::HiraganaText;
  options.kanji = true;
  Converter converter(options, Tables());
  setEngineFactory({});
  Recorder recorder;
  converter.setObserver(&recorder);
  // これは弱い依存を宣言します。 twice, as two paragraphs.
  MemorySource in("  [G' >'B B\"W09 ]0\"$0 \\Z?4\r\n  [G' >'B B\"W09 ]0\"$0 \\Z?4\r\n");
  MemorySink out;
  converter.convert(in, out);
  // options.utf8 is not set here, so the output is compared as Shift-JIS.
  const std::string print = sjis("\u3000これは弱い依存を宣言します。\r\n");
  EXPECT_EQ(out.text, print + print);
  EXPECT_EQ(converter.engineName(), "libkkc");
  // The sentence that Mozc failed on is given again to libkkc, so it is converted after all and is
  // no doubtful spot.
  EXPECT_EQ(recorder.spots.size(), 0u);
  // One notice for two paragraphs: once the replacement is there, engineFor gives it without
  // asking Mozc again.
  EXPECT_EQ(recorder.notices,
            std::vector<std::string>{"Mozc failed (the Mozc server did not answer within 5000 "
                                     "ms); converting the rest with libkkc"});
}

TEST(KanjiLayoutTest, RefusedOptions) {
  Options options;
  options.kanji = true;  // the batch-input document
  EXPECT_THROW(Converter(options, Tables()), Error);
  options.output = Options::Output::HalfKatakana;
  EXPECT_THROW(Converter(options, Tables()), Error);
  // The output is now one that kanji goes with, as in the tests above, so the refusal below is due
  // to the Print input.
  options.output = Options::Output::HiraganaText;
  options.input = Options::Input::Print;
  EXPECT_THROW(Converter(options, Tables()), Error);
}

}  // namespace
}  // namespace kvt

// SPDX-License-Identifier: GPL-3.0-or-later
// The public API as a program uses it.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "kvt/kvt.h"
#include "unit_support.h"

namespace kvt {
namespace {

// The example at the top of kvt.h, exactly as written there (checked below).
void headerExample(std::string& printOut) {
  // clang-format off
  kvt::Options options;
  options.output = kvt::Options::Output::HiraganaText;
  kvt::Tables tables;                    // the built-in symbol pairs
  tables.loadSymbolPairs("KVT-B.TBL");   // optional: false when it is missing
  kvt::Converter converter(options, tables);
  std::string print = converter.translateLine("[0LRU");  // "こんにちは" in Shift-JIS

  kvt::FileSource in("doc.brf");
  kvt::FileSink out("doc.TXT");
  converter.convert(in, out);            // throws kvt::Error on a failure
  // clang-format on
  printOut = print;
}

TEST(ConverterTest, HeaderExample) {
  // The example in the header is the code above, line for line.
  const std::string header = test::readFile(test::sourcePath("include/kvt/kvt.h"));
  const std::string self = test::readFile(test::sourcePath("src/converter/converter_test.cpp"));
  std::istringstream lines(header);
  std::string line;
  std::string example;
  bool inExample = false;
  while (std::getline(lines, line)) {
    if (line == "//   #include <kvt/kvt.h>") {
      inExample = true;
      std::getline(lines, line);  // the blank line after it
      continue;
    }
    if (!inExample) continue;
    if (line == "//") {
      example += "\n";
      continue;
    }
    if (line.rfind("//   ", 0) != 0) break;
    example += "  " + line.substr(5) + "\n";
  }
  while (example.size() > 1 && example.substr(example.size() - 2) == "\n\n") example.pop_back();
  ASSERT_FALSE(example.empty());
  EXPECT_NE(self.find("  // clang-format off\n" + example + "  // clang-format on\n"),
            std::string::npos)
      << example;

  test::TempDir dir;
  test::ScopedChdir here(dir.path());
  dir.write("doc.brf", "[0LRU\r\n");
  std::string print;
  headerExample(print);
  EXPECT_EQ(print, test::sjis("こんにちは"));
  EXPECT_EQ(dir.read("doc.TXT"), test::sjis("こんにちは\r\n\x1A"));
}

// What a document's conversion told its observer.
struct Recorder : Observer {
  std::vector<DoubtfulSpot> spots;
  std::vector<std::vector<std::uint64_t>> written;  // output line, first and last input line
  std::uint64_t lines = 0, bytes = 0;
  std::atomic<bool>* cancelAtLine = nullptr;
  std::uint64_t cancelAt = 0;
  bool wantsSpots = true;

  void doubtfulSpot(const DoubtfulSpot& spot) override { spots.push_back(spot); }
  bool wantsDoubtfulSpots() const override { return wantsSpots; }
  void lineWritten(std::uint64_t out, std::uint64_t first, std::uint64_t last) override {
    written.push_back({out, first, last});
    if (cancelAtLine != nullptr && out == cancelAt) cancelAtLine->store(true);
  }
  void progress(std::uint64_t l, std::uint64_t b) override {
    lines = l;
    bytes = b;
  }
};

// Written text from UTF-8 with "|" for each line end and "■" for a space marker.
std::string written(std::string_view utf8) {
  std::string out;
  std::string piece;
  const auto flush = [&] {
    out += test::sjis(piece);
    piece.clear();
  };
  for (std::size_t at = 0; at < utf8.size();) {
    if (utf8[at] == '|') {
      flush();
      out += "\r\n";
      ++at;
    } else if (utf8.substr(at).starts_with("■")) {
      flush();
      out += "\xFC\xFC";
      at += std::string_view("■").size();
    } else {
      piece += utf8[at++];
    }
  }
  flush();
  return out;
}

Options hiragana() {
  Options options;
  options.output = Options::Output::HiraganaText;
  return options;
}

TEST(ConverterTest, ObserverHearsSpotsLinesAndProgress) {
  // A heading indented by 6 takes the line indented by 8; five empty lines
  // keep two.
  // An observer that wants no spots hears the rest alike.
  const std::string document = "      A\r\n        B\r\nC\r\n\r\n\r\n\r\n\r\n\r\nD\r\n";
  for (const bool wantsSpots : {true, false}) {
    SCOPED_TRACE(wantsSpots);
    Converter converter(hiragana(), Tables());
    Recorder recorder;
    recorder.wantsSpots = wantsSpots;
    converter.setObserver(&recorder);
    MemorySource source(document);
    MemorySink sink;
    const Summary summary = converter.convert(source, sink);
    EXPECT_EQ(sink.text, test::sjis("　　　　　　あ　い\r\nう\r\n\r\n\r\nる\r\n"));
    EXPECT_EQ(summary.inputLines, 9u);
    EXPECT_EQ(summary.outputLines, 5u);
    const std::vector<std::vector<std::uint64_t>> expected = {
        {1, 1, 2}, {2, 3, 3}, {3, 4, 4}, {4, 5, 5}, {5, 9, 9}};
    EXPECT_EQ(recorder.written, expected);
    ASSERT_EQ(recorder.spots.size(), wantsSpots ? 3u : 0u);
    for (std::size_t i = 0; i < recorder.spots.size(); ++i) {
      EXPECT_EQ(recorder.spots[i].inputLine, 6 + i);
      EXPECT_EQ(recorder.spots[i].kind, DoubtfulSpot::Kind::BlankLineDropped);
    }
    EXPECT_EQ(recorder.lines, 9u);
    EXPECT_EQ(recorder.bytes, 18u);  // line ends not counted
  }
}

// Switch L: the lines of a paragraph become one line, joined by a word space.
TEST(ConverterTest, JoinParagraphs) {
  using Output = Options::Output;
  struct Row {
    const char* what;
    std::string document;
    std::string expected;  // as for written()
    Output output = Output::HiraganaText;
    bool cutSpaces = false;
    bool directConversion = false;
  };
  const Row rows[] = {
      {"a paragraph of three lines", "  [0LRU\r\nAB\r\nCD\r\n", "　　こんにちは　あい　うる|"},
      {"a heading, then margin lines", "    A\r\nB\r\nC\r\n", "　　　　あ|い　う|"},
      {"items with their continuation lines", "    A\r\n      B\r\n    C\r\nD\r\n",
       "　　　　あ　い|　　　　う|る|"},
      {"indented by 2: each starts a paragraph", "  A\r\nB\r\n  C\r\n   D\r\nA\r\n",
       "　　あ　い|　　う|　　　る　あ|"},
      {"empty lines and rules end a paragraph", "A\r\nB\r\n\r\nC\r\n------\r\nD\r\nA\r\n",
       "あ　い||う||る　あ|"},
      {"a page break by form feed", "A\r\nB\r\n\f\r\nC\r\nD\r\n", "あ　い||う　る|"},
      {"a form feed anywhere in a line", "A\r\n\fB\r\nC\f\r\nD\r\nA\r\n", "あ|い|う|る　あ|"},
      {"half-width katakana", "A\r\nB\r\n", "ｱ ｲ|", Output::HalfKatakana},
      {"the batch-input document: the join space is marked", "A\r\nB\r\n", "あ■い|",
       Output::Ichitaro},
      // With D a line keeps its own trailing space: the join space is the
      // second of a run of two, and stays unmarked.
      {"the batch-input document, direct conversion", "A \r\nB\r\n", "あ■　い|",
       Output::Ichitaro, false, true},
      {"the space cut takes the join space", "A\r\nB\r\n", "あい|", Output::HiraganaText, true},
      {"the space cut, half-width katakana", "A\r\nB\r\n", "ｱｲ|", Output::HalfKatakana, true},
      {"the space cut, batch-input document", "A\r\nB\r\n", "あい|", Output::Ichitaro, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Options options;
    options.output = row.output;
    options.cutSpaces = row.cutSpaces;
    options.directConversion = row.directConversion;
    options.joinParagraphs = true;
    Converter converter(options, Tables());
    MemorySource source(row.document);
    MemorySink sink;
    converter.convert(source, sink);
    EXPECT_EQ(sink.text, written(row.expected));
  }
}

// A paragraph of many lines (held in several blocks) comes out as the one
// line of the same words, with threads and without.
TEST(ConverterTest, LongParagraphIsItsWordsOnOneLine) {
  std::string lines, line;
  for (int i = 0; i < 150000; ++i) {
    lines += "[0LRU AB\r\n";
    line += i == 0 ? "[0LRU AB" : " [0LRU AB";
  }
  lines += "\r\nAB\r\n";
  line += "\r\n\r\nAB\r\n";
  Options options = hiragana();
  const auto convert = [&](const std::string& document, bool join, int workers) {
    options.joinParagraphs = join;
    Converter converter(options, Tables());
    converter.setWorkerThreads(workers);
    MemorySource source(document);
    MemorySink sink;
    converter.convert(source, sink);
    return sink.text;
  };
  const std::string expected = convert(line, false, 0);
  EXPECT_GT(expected.size(), 2u << 20);
  EXPECT_TRUE(convert(lines, true, 0) == expected);
  EXPECT_TRUE(convert(lines, true, 2) == expected);
}

// The observer hears which input lines made each joined line; without L the
// same document gives a line for each line, and copied input is never joined.
TEST(ConverterTest, JoinedParagraphsAndTheirInputLines) {
  const std::string document = "  A\r\nB\r\nC\r\n\r\n\r\n\r\nD\r\n      A\r\n        B\r\nC\r\n";
  const std::vector<std::vector<std::uint64_t>> joined = {
      {1, 1, 3}, {2, 4, 4}, {3, 5, 5}, {4, 7, 7}, {5, 8, 9}, {6, 10, 10}};
  const std::vector<std::vector<std::uint64_t>> alone = {
      {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 7, 7}, {7, 8, 9}, {8, 10, 10}};
  struct Row {
    bool join;
    Options::Input input;
    std::string expected;
    const std::vector<std::vector<std::uint64_t>>& written;
  };
  const Row rows[] = {
      {true, Options::Input::Nabcc, "　　あ　い　う|||る|　　　　　　あ　い|う|", joined},
      {false, Options::Input::Nabcc, "　　あ|い|う|||る|　　　　　　あ　い|う|", alone},
  };
  for (const Row& row : rows) {
    Options options = hiragana();
    options.joinParagraphs = row.join;
    Converter converter(options, Tables());
    Recorder recorder;
    converter.setObserver(&recorder);
    MemorySource source(document);
    MemorySink sink;
    converter.convert(source, sink);
    EXPECT_EQ(sink.text, written(row.expected)) << row.join;
    EXPECT_EQ(recorder.written, row.written) << row.join;
  }
  Options print = hiragana();
  print.input = Options::Input::Print;
  print.joinParagraphs = true;
  Converter converter(print, Tables());
  MemorySource source("A\r\nB\r\n");
  MemorySink sink;
  converter.convert(source, sink);
  EXPECT_EQ(sink.text, "A\r\nB\r\n");
  // One line through the API is translated as without L.
  Options join = hiragana();
  join.joinParagraphs = true;
  join.cutSpaces = true;
  EXPECT_EQ(Converter(join, Tables()).translateLine("A B  C"), test::sjis("あい　う"));
}

TEST(ConverterTest, TranslateLineKeepsTheCarry) {
  Converter converter(hiragana(), Tables());
  // A foreign quotation opened on one line goes on on the next.
  EXPECT_EQ(converter.translateLine("*8A"), test::sjis("かａ"));
  EXPECT_EQ(converter.translateLine("B"), test::sjis("ｂ"));
  converter.reset();
  EXPECT_EQ(converter.translateLine("B"), test::sjis("い"));
}

TEST(ConverterTest, Errors) {
  test::TempDir dir;
  const auto failure = [](const auto& action) -> std::pair<Error::Code, std::string> {
    try {
      action();
    } catch (const Error& e) {
      return {e.code(), e.detail()};
    }
    return {Error::Code::General, "no failure"};
  };
  Converter converter(hiragana(), Tables());
  MemorySink sink;
  const auto missing = failure([&] { FileSource in(dir.file("missing.brf")); });
  EXPECT_EQ(missing.first, Error::Code::FileNotFound);
  EXPECT_NE(missing.second.find("missing.brf"), std::string::npos) << missing.second;
  const auto empty = failure([&] {
    MemorySource in("");
    converter.convert(in, sink);
  });
  EXPECT_EQ(empty.first, Error::Code::ReadPastEnd);
  const auto shortTable = failure([&] {
    std::istringstream table("ABC\r\n");
    Tables tables;
    tables.loadSymbolPairs(table);
  });
  EXPECT_EQ(shortTable.first, Error::Code::ReadPastEnd);
  const auto kana = failure([&] {
    Options options = hiragana();
    options.input = Options::Input::Kana;
    Converter kanaConverter(options, Tables());
    MemorySource in("\x82\x20\xBA\r\n");  // a lead byte without its trail byte
    kanaConverter.convert(in, sink);
  });
  EXPECT_EQ(kana.first, Error::Code::General);
  EXPECT_FALSE(Tables().loadWordList(dir.file("none.tbl")));
}

// UTF-8 text: kana read from UTF-8, hiragana written in UTF-8 with LF, a
// long document in pieces on worker threads as on the calling one.
TEST(ConverterTest, Utf8TextInAndOut) {
  Options options;
  options.input = Options::Input::Kana;
  options.output = Options::Output::HiraganaText;
  options.utf8 = true;
  std::string document = "\xEF\xBB\xBFう゛か\r\n";
  std::string expected = "ゔか\n";
  for (int i = 0; i < 8000; ++i) {
    document += "がっこうへxいく\n";  // 17 bytes in Shift-JIS with CR LF: pieces cut characters
    expected += "がっこうへｘいく\n";
  }
  for (int workers : {0, 2}) {
    Converter converter(options, Tables());
    converter.setWorkerThreads(workers);
    MemorySource in(document);
    MemorySink out;
    converter.convert(in, out);
    EXPECT_EQ(out.text, expected) << workers;
  }
  Converter converter(options, Tables());
  EXPECT_EQ(converter.translateLine("ヴ〜"), "ゔ￣");
  MemorySource bad("か\nx\xC3");
  MemorySink out;
  try {
    converter.convert(bad, out);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), Error::Code::General);
    EXPECT_EQ(e.subject(), "2");
    EXPECT_STREQ(e.what(), "2: byte offset 1: not UTF-8");
  }
  // The batch-input document has no UTF-8 form.
  options.output = Options::Output::Ichitaro;
  EXPECT_THROW(Converter(options, Tables()), Error);
}

TEST(ConverterTest, Cancel) {
  std::string document;
  for (int i = 0; i < 100; ++i) document += "KA\r\n";
  for (std::uint64_t cancelAt : {0, 10}) {
    std::atomic<bool> cancel{cancelAt == 0};
    Converter converter(hiragana(), Tables());
    converter.setCancelFlag(&cancel);
    Recorder recorder;
    recorder.cancelAtLine = &cancel;
    recorder.cancelAt = cancelAt;
    converter.setObserver(&recorder);
    MemorySource source(document);
    MemorySink sink;
    try {
      converter.convert(source, sink);
      ADD_FAILURE() << "not cancelled";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), Error::Code::Cancelled);
    }
    // The lines before the cancel are written; no line after.
    EXPECT_EQ(recorder.written.size(), cancelAt);
  }
}

// Documents long enough for worker threads, on three converters at once (the
// third joins paragraphs, switch L): each writes what it writes alone on one
// thread.
TEST(ConverterTest, ThreeConvertersOnThreeThreads) {
  std::string document;
  const char* const kLines[] = {"[0LRU",      "*8A", "B 0*", "", "      AB", "        CD",
                                "#AB 99 ", "\f",  "  A"};
  while (document.size() < 1536 * 1024) {  // past the 1 MiB before the threads start
    for (const char* line : kLines) (document += line) += "\r\n";
  }
  Options katakana;
  katakana.output = Options::Output::HalfKatakana;
  Options joined = hiragana();
  joined.joinParagraphs = true;
  constexpr int kForms = 3;
  const Options forms[kForms] = {hiragana(), katakana, joined};
  std::string alone[kForms];
  for (int k = 0; k < kForms; ++k) {
    Converter converter(forms[k], Tables());
    converter.setWorkerThreads(0);
    MemorySource source(document);
    MemorySink sink;
    converter.convert(source, sink);
    alone[k] = sink.text;
  }
  std::string together[kForms];
  std::vector<std::thread> threads;
  for (int k = 0; k < kForms; ++k) {
    threads.emplace_back([&, k] {
      Converter converter(forms[k], Tables());
      converter.setWorkerThreads(2);
      MemorySource source(document);
      MemorySink sink;
      converter.convert(source, sink);
      together[k] = sink.text;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_NE(alone[0], alone[1]);
  const auto lineEnds = [](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
    return n;
  };
  EXPECT_LT(lineEnds(alone[2]), lineEnds(alone[0]));
  for (int k = 0; k < kForms; ++k) EXPECT_TRUE(together[k] == alone[k]) << k;
}

}  // namespace
}  // namespace kvt

// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a kana-kanji engine (libkkc, or Mozc with --mozc) over a file of
// hiragana sentences, one a line (UTF-8), writes their print to standard
// output, one a line, and reports on standard error how long the engine took
// to start, to give its first result, and how many kana it converts per
// second. Mozc's private home is made in TMPDIR (or /tmp) and removed.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "kanji/kana_kanji_engine.h"
#include "kanji/mozc_engine.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Code points of UTF-8 text.
std::size_t characters(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const bool mozc = argc == 3 && std::string(argv[1]) == "--mozc";
  if (argc != 2 && !mozc) {
    std::cerr << "usage: kvt_kanji_bench [--mozc] HIRAGANA-FILE > PRINT-FILE\n";
    return 2;
  }
  const char* file = argv[argc - 1];
  std::ifstream in(file);
  if (!in) {
    std::cerr << "cannot read " << file << "\n";
    return 1;
  }
  std::vector<std::string> sentences;
  for (std::string line; std::getline(in, line);) sentences.push_back(line);
  std::string privateDirectory;
  if (mozc) {
    const char* base = std::getenv("TMPDIR");
    privateDirectory = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kanji-bench-XXXXXX";
    if (mkdtemp(privateDirectory.data()) == nullptr) {
      std::perror("mkdtemp");
      return 1;
    }
  }
  int status = 0;
  try {
    const Clock::time_point start = Clock::now();
    const std::unique_ptr<kvt::KanaKanjiEngine> engine =
        mozc ? kvt::makeMozcEngine(privateDirectory) : kvt::makeKkcEngine();
    const double loaded = secondsSince(start);
    std::vector<std::string> print;
    print.reserve(sentences.size());
    double first = 0;
    std::size_t kana = 0;
    const Clock::time_point converting = Clock::now();
    for (const std::string& sentence : sentences) {
      print.push_back(engine->convert(sentence));
      if (print.size() == 1) first = secondsSince(start);
      kana += characters(sentence);
    }
    const double converted = secondsSince(converting);
    for (const std::string& line : print) std::cout << line << '\n';
    std::fprintf(stderr,
                 "%zu sentences, %zu kana\nengine start: %.3f s\n"
                 "first result (start + first sentence): %.3f s\n"
                 "conversion: %.3f s, %.0f kana/s, %.2f ms a sentence\n",
                 sentences.size(), kana, loaded, first, converted,
                 converted > 0 ? static_cast<double>(kana) / converted : 0.0,
                 sentences.empty() ? 0.0 : 1000 * converted / static_cast<double>(sentences.size()));
  } catch (const kvt::KanaKanjiError& e) {
    std::cerr << "kvt_kanji_bench: " << e.what() << "\n";
    status = 1;
  }
  if (!privateDirectory.empty()) {
    std::error_code ignored;
    std::filesystem::remove(privateDirectory, ignored);
  }
  return status;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/table_files.h"

#include <optional>

#include "text/kvt_error.h"
#include "translate/kana_convert.h"

namespace kvt {

namespace {

// The open of an optional table file: any failure means "no such table", but
// an abort requested while the open blocked still ends the run.
std::optional<LineReader> openOptional(const std::string& path,
                                       const LineReader::InterruptCheck& onInterrupt) {
  try {
    return std::optional<LineReader>(std::in_place, path, onInterrupt);
  } catch (const KvtError& e) {
    if (e.fault() == Fault::Cancelled) throw;
    return std::nullopt;
  }
}

}  // namespace

bool loadSymbolPairFile(const std::string& path, SymbolPairTable& table,
                        const LineReader::InterruptCheck& onInterrupt) {
  std::optional<LineReader> file = openOptional(path, onInterrupt);
  if (!file) return false;
  loadSymbolPairs(*file, table);
  file->close();
  return true;
}

void loadSymbolPairs(LineReader& file, SymbolPairTable& table) {
  // End of input is looked at before the pattern only: a file that stops after
  // a pattern fails on the read of its print text.
  while (table.pairs.size() < static_cast<std::size_t>(SymbolPairTable::kMaxPairs) &&
         !file.atEnd()) {
    SymbolPair pair;
    pair.brailleSequence = file.readLine();
    pair.printText = file.readLine();
    table.pairs.push_back(std::move(pair));
  }
}

bool loadWordListFile(const std::string& path, WordList& wordList,
                      const LineReader::InterruptCheck& onInterrupt) {
  std::optional<LineReader> file = openOptional(path, onInterrupt);
  if (!file) return false;
  loadWordList(*file, wordList);
  file->close();
  return true;
}

void loadWordList(LineReader& file, WordList& wordList) {
  while (wordList.words.size() < static_cast<std::size_t>(WordList::kMaxWords) && !file.atEnd()) {
    SjisString word = toHalfKatakana(file.readLine());
    if (!trimLeft(word).empty()) wordList.words.push_back(std::move(word));
  }
}

}  // namespace kvt

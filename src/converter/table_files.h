// SPDX-License-Identifier: GPL-3.0-or-later
// The two optional table files of the working directory: "KVT-B.TBL", pairs of
// lines (a Braille sequence, then its print text) added after the built-in
// symbol pairs, and "KVT-M.TBL", one word per line to be kept in katakana.
#ifndef KVT_CONVERTER_TABLE_FILES_H_
#define KVT_CONVERTER_TABLE_FILES_H_

#include <string>

#include "converter/line_reader.h"
#include "input/symbol_substitution.h"
#include "translate/line_translator.h"

namespace kvt {

inline constexpr const char* kSymbolPairFileName = "KVT-B.TBL";
inline constexpr const char* kWordListFileName = "KVT-M.TBL";

// Appends the file's pairs, stored exactly as read, until the table holds
// SymbolPairTable::kMaxPairs. A file that cannot be opened, for any reason, is
// skipped: the result is false. A file that ends after a pattern line is Fault::ReadPastEnd.
bool loadSymbolPairFile(const std::string& path, SymbolPairTable& table,
                        const LineReader::InterruptCheck& onInterrupt);

// Appends each line in half-width katakana (toHalfKatakana) until the list
// holds WordList::kMaxWords; blank lines are skipped, the words are kept
// untrimmed. A file that cannot be opened is skipped (false); a line with a damaged
// double-byte character is Fault::IllegalFunctionCall.
bool loadWordListFile(const std::string& path, WordList& wordList,
                      const LineReader::InterruptCheck& onInterrupt);

// The same for a table that is already open; `name` is what failures name.
void loadSymbolPairs(LineReader& file, SymbolPairTable& table, const std::string& name);
void loadWordList(LineReader& file, WordList& wordList, const std::string& name);

}  // namespace kvt

#endif  // KVT_CONVERTER_TABLE_FILES_H_

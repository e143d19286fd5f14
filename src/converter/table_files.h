// SPDX-License-Identifier: GPL-3.0-or-later
// The optional table files of the working directory: "KVT-B.TBL", pairs of
// lines (a Braille sequence, then its print text) added after the built-in
// symbol pairs; "KVT-M.TBL", one word per line to be kept in katakana; and
// "KVT-D.TBL", the user dictionary of kanji-kana print, one pair per line (a
// reading in kana, white space, the written form).
#ifndef KVT_CONVERTER_TABLE_FILES_H_
#define KVT_CONVERTER_TABLE_FILES_H_

#include <cstddef>
#include <string>

#include "converter/line_reader.h"
#include "converter/user_dictionary.h"
#include "input/symbol_substitution.h"
#include "translate/line_translator.h"

namespace kvt {

inline constexpr const char* kSymbolPairFileName = "KVT-B.TBL";
inline constexpr const char* kWordListFileName = "KVT-M.TBL";
inline constexpr const char* kUserDictionaryFileName = "KVT-D.TBL";

// The user dictionary's limits: the pairs read (later lines are ignored, as in
// the other tables), and the bytes of one line in Shift-JIS.
inline constexpr std::size_t kMaxUserDictionaryPairs = 1000;
inline constexpr std::size_t kMaxUserDictionaryLineBytes = 256;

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

// Adds the file's pairs until kMaxUserDictionaryPairs lines have given one. A
// line holds a reading, one or more blanks (spaces, tabs, full-width spaces),
// then the written form, which keeps any blanks inside it; blanks at either
// end of a line go, and empty lines and lines whose first character after
// them is "#" are skipped. A file that cannot be opened is skipped (false). A
// line longer than kMaxUserDictionaryLineBytes, one without a written form or
// one whose reading is not kana alone is Fault::General concerning
// "NAME:LINE", and then nothing of the file is added.
bool loadUserDictionaryFile(const std::string& path, UserDictionary& dictionary,
                            const LineReader::InterruptCheck& onInterrupt);

// The same for a table that is already open; `name` is what failures name.
void loadSymbolPairs(LineReader& file, SymbolPairTable& table, const std::string& name);
void loadWordList(LineReader& file, WordList& wordList, const std::string& name);
void loadUserDictionary(LineReader& file, UserDictionary& dictionary, const std::string& name);

}  // namespace kvt

#endif  // KVT_CONVERTER_TABLE_FILES_H_

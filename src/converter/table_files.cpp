// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/table_files.h"

#include <iconv.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "text/kvt_error.h"
#include "translate/kana_convert.h"

namespace kvt {

namespace {

// Causes shown under the failure message of a damaged table.
// 点字の行の後に墨字の行がありません
constexpr std::string_view kCausePrintTextMissing =
    "\x93_\x8E\x9A\x82\xCC\x8Ds\x82\xCC\x8C\xE3\x82\xC9\x96n\x8E\x9A\x82\xCC\x8Ds\x82\xAA\x82\xA0"
    "\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// UTF-8 でもシフトJISでもありません
constexpr std::string_view kCauseNeitherUtf8NorSjis =
    "UTF-8 \x82\xC5\x82\xE0\x83V\x83t\x83gJIS\x82\xC5\x82\xE0\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82"
    "\xF1";
// シフトJISとして正しくない文字があります
constexpr std::string_view kCauseDamagedText =
    "\x83V\x83t\x83gJIS\x82\xC6\x82\xB5\x82\xC4\x90\xB3\x82\xB5\x82\xAD\x82\xC8\x82\xA2\x95"
    "\xB6\x8E\x9A\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7";
// Causes of a user dictionary's line that is no pair.
// 読みの後に表記がありません
constexpr std::string_view kCauseNoWrittenForm =
    "\x93\xC7\x82\xDD\x82\xCC\x8C\xE3\x82\xC9\x95\\\x8BL\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82"
    "\xB9\x82\xF1";
// 読みにかな以外の文字があります
constexpr std::string_view kCauseReadingNotKana =
    "\x93\xC7\x82\xDD\x82\xC9\x82\xA9\x82\xC8\x88\xC8\x8AO\x82\xCC\x95\xB6\x8E\x9A\x82\xAA"
    "\x82\xA0\x82\xE8\x82\xDC\x82\xB7";
// 行が 256 バイトを超えています
constexpr std::string_view kCauseLineTooLong =
    "\x8Ds\x82\xAA 256 \x83o\x83"
    "C\x83g\x82\xF0\x92\xB4\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7";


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

// Runs `read` on an opened table; a failure names the table, and a table that
// stops after a Braille line says so.
template <typename Read>
void readingTable(const std::string& path, Read read) {
  try {
    read();
  } catch (KvtError& e) {
    if (e.fault() == Fault::Cancelled) throw;
    if (e.cause().empty() && e.fault() == Fault::ReadPastEnd) e.because(kCausePrintTextMissing);
    if (e.cause().empty() && e.systemError() == 0) e.because(kCauseDamagedText);
    e.concerning(path);
    throw;
  }
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf8FullWidthSpace = "\xE3\x80\x80";

bool isAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool isValidSjis(std::string_view s) {
  for (std::size_t at = 0; at < s.size(); ++at) {
    if (!isLeadByte(static_cast<unsigned char>(s[at]))) continue;
    if (at + 1 == s.size() || !isValidTrail(static_cast<unsigned char>(s[at + 1]))) return false;
    ++at;
  }
  return true;
}

// UTF-8 to Shift-JIS (the CP932 table); false when the text is no valid UTF-8
// or holds a character that Shift-JIS has not.
bool utf8ToSjis(iconv_t cd, std::string_view utf8, std::string& sjis) {
  sjis.clear();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string input(utf8);
  char* in = input.data();
  std::size_t inLeft = input.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    sjis.append(buffer, sizeof buffer - outLeft);
    if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
  }
  return true;
}

// The lines of a table, as read; `lines[k]` is line `firstLine + k` of the
// file. A table in UTF-8 (every line valid, some not ASCII, every character
// one that Shift-JIS has; a byte-order mark at the start is dropped) is
// converted to Shift-JIS; one that is neither UTF-8 nor Shift-JIS stops the
// run, naming its first line that is neither.
void decodeTable(const std::string& path, std::vector<SjisString*>& lines) {
  if (!lines.empty() && lines.front()->starts_with(kByteOrderMark)) {
    // A mark says UTF-8; it is no part of the first line.
    lines.front()->erase(0, kByteOrderMark.size());
  }
  bool ascii = true;
  for (const SjisString* line : lines) ascii = ascii && isAscii(*line);
  if (ascii) return;
  const iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd != reinterpret_cast<iconv_t>(-1)) {
    std::vector<SjisString> converted(lines.size());
    bool utf8 = true;
    for (std::size_t k = 0; utf8 && k < lines.size(); ++k) {
      utf8 = utf8ToSjis(cd, *lines[k], converted[k]);
    }
    iconv_close(cd);
    if (utf8) {
      for (std::size_t k = 0; k < lines.size(); ++k) lines[k]->swap(converted[k]);
      return;
    }
  }
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (!isValidSjis(*lines[k])) {
      throw KvtError(Fault::General, path + " is neither UTF-8 nor Shift-JIS")
          .concerning(path + ":" + std::to_string(k + 1))
          .because(kCauseNeitherUtf8NorSjis);
    }
  }
}

// A line as read, in either encoding, from its first character that is not
// white space (a space, a full-width space, a byte-order mark, and a tab when
// `tabs`) on.
std::string_view afterWhiteSpace(std::string_view line, bool tabs) {
  for (;;) {
    if (line.starts_with(' ') || (tabs && line.starts_with('\t'))) {
      line.remove_prefix(1);
    } else if (line.starts_with("\x81\x40")) {
      line.remove_prefix(2);
    } else if (line.starts_with(kUtf8FullWidthSpace)) {
      line.remove_prefix(kUtf8FullWidthSpace.size());
    } else if (line.starts_with(kByteOrderMark)) {
      line.remove_prefix(kByteOrderMark.size());
    } else {
      return line;
    }
  }
}

// Whether a line read from the word list holds nothing but white space.
bool isBlankWord(std::string_view line) { return afterWhiteSpace(line, false).empty(); }

// Whether a line of the user dictionary, as read, gives no pair: empty, or a
// comment.
bool isDictionaryComment(std::string_view line) {
  const std::string_view text = afterWhiteSpace(line, true);
  return text.empty() || text.starts_with('#');
}

// The bytes of the blank (space, tab, full-width space) at byte `at` of a
// Shift-JIS line where a character starts, or 0.
std::size_t blankAt(std::string_view line, std::size_t at) {
  if (line[at] == ' ' || line[at] == '\t') return 1;
  return line.substr(at).starts_with("\x81\x40") ? 2 : 0;
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && blankAt(text, 0) != 0) text.remove_prefix(blankAt(text, 0));
  for (;;) {
    if (text.ends_with(' ') || text.ends_with('\t')) {
      text.remove_suffix(1);
    } else if (text.size() >= 2 && text.ends_with("\x81\x40") &&
               isCharStart(text, text.size() - 2)) {
      text.remove_suffix(2);
    } else {
      return text;
    }
  }
}

// One line of the user dictionary, decoded: its pair added, nothing for an
// empty line or a comment, or a failure naming the line.
void addDictionaryLine(std::string_view line, const std::string& where,
                       UserDictionary& dictionary) {
  const std::string_view text = trimBlanks(line);
  if (text.empty() || text.starts_with('#')) return;
  const auto fail = [&where](const char* what, std::string_view cause) {
    return KvtError(Fault::General, where + ": " + what).concerning(where).because(cause);
  };
  if (line.size() > kMaxUserDictionaryLineBytes) {
    throw fail("the line is too long", kCauseLineTooLong);
  }
  std::size_t end = 0;
  while (end < text.size() && blankAt(text, end) == 0) end += charLengthAt(text, end);
  const std::string_view reading = text.substr(0, end);
  const std::string_view written = trimBlanks(text.substr(end));
  if (written.empty()) throw fail("no written form after the reading", kCauseNoWrittenForm);
  if (!UserDictionary::isKanaReading(reading)) {
    throw fail("the reading is not kana", kCauseReadingNotKana);
  }
  dictionary.add(reading, written);
}

}  // namespace

bool loadSymbolPairFile(const std::string& path, SymbolPairTable& table,
                        const LineReader::InterruptCheck& onInterrupt) {
  std::optional<LineReader> file = openOptional(path, onInterrupt);
  if (!file) return false;
  loadSymbolPairs(*file, table, path);
  file->close();
  return true;
}

void loadSymbolPairs(LineReader& file, SymbolPairTable& table, const std::string& name) {
  table.sourceName = name;
  const std::size_t first = table.pairs.size();
  readingTable(name, [&] {
    // End of input is looked at before the pattern only: a file that stops
    // after a pattern fails on the read of its print text.
    long line = 1;
    while (table.pairs.size() < static_cast<std::size_t>(SymbolPairTable::kMaxPairs) &&
           !file.atEnd()) {
      SymbolPair pair;
      pair.brailleSequence = file.readLine();
      pair.printText = file.readLine();
      pair.sourceLine = line;
      line += 2;
      table.pairs.push_back(std::move(pair));
    }
  });
  std::vector<SjisString*> lines;
  for (std::size_t k = first; k < table.pairs.size(); ++k) {
    lines.push_back(&table.pairs[k].brailleSequence);
    lines.push_back(&table.pairs[k].printText);
  }
  decodeTable(name, lines);
}

bool loadWordListFile(const std::string& path, WordList& wordList,
                      const LineReader::InterruptCheck& onInterrupt) {
  std::optional<LineReader> file = openOptional(path, onInterrupt);
  if (!file) return false;
  loadWordList(*file, wordList, path);
  file->close();
  return true;
}

void loadWordList(LineReader& file, WordList& wordList, const std::string& name) {
  // The lines are read as they are, up to as many words as the list can
  // take, then decoded together, then converted.
  std::vector<SjisString> raw;
  readingTable(name, [&] {
    std::size_t words = wordList.words.size();
    while (words < static_cast<std::size_t>(WordList::kMaxWords) && !file.atEnd()) {
      raw.push_back(file.readLine());
      if (!isBlankWord(raw.back())) ++words;
    }
  });
  std::vector<SjisString*> lines;
  for (SjisString& line : raw) lines.push_back(&line);
  decodeTable(name, lines);
  readingTable(name, [&] {
    for (const SjisString& line : raw) {
      if (wordList.words.size() >= static_cast<std::size_t>(WordList::kMaxWords)) break;
      SjisString word = toHalfKatakana(line);
      if (!trimLeft(word).empty()) wordList.words.push_back(std::move(word));
    }
  });
}

bool loadUserDictionaryFile(const std::string& path, UserDictionary& dictionary,
                            const LineReader::InterruptCheck& onInterrupt) {
  std::optional<LineReader> file = openOptional(path, onInterrupt);
  if (!file) return false;
  loadUserDictionary(*file, dictionary, path);
  file->close();
  return true;
}

void loadUserDictionary(LineReader& file, UserDictionary& dictionary, const std::string& name) {
  // As the word list: read up to the limit, decoded together, then taken.
  std::vector<SjisString> raw;
  readingTable(name, [&] {
    std::size_t pairs = 0;
    while (pairs < kMaxUserDictionaryPairs && !file.atEnd()) {
      raw.push_back(file.readLine());
      if (!isDictionaryComment(raw.back())) ++pairs;
    }
  });
  std::vector<SjisString*> lines;
  for (SjisString& line : raw) lines.push_back(&line);
  decodeTable(name, lines);
  // A table that fails adds nothing.
  UserDictionary loaded = dictionary;
  for (std::size_t k = 0; k < raw.size(); ++k) {
    addDictionaryLine(raw[k], name + ":" + std::to_string(k + 1), loaded);
  }
  dictionary = std::move(loaded);
}

}  // namespace kvt

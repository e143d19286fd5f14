// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/braille_translator.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "text/byte_writer.h"
#include "text/spot_notes.h"
#include "translate/code_tables.h"

namespace kvt {
namespace {

// How cells are read: as kana, or as letters after the foreign-letter sign, inside a
// foreign-language quotation, or after a capital sign in front of a letter.
enum class TranslatorMode { KanaMode, ForeignWordMode, ForeignQuoteMode, CapitalWordMode };

// The current cell once it has been dealt with completely.
constexpr int kEmpty = -1;
// Look-ahead results that are no single-byte character.
constexpr int kLineEnd = -1;
constexpr int kWide = 0x100;

constexpr char kVoicedMark = '\xDE';      // ﾞ
constexpr char kSemiVoicedMark = '\xDF';  // ﾟ

// Cells that prefix the next cell in kana reading, in the order of PrefixCell:
// 0x22 voiced, `,` semi-voiced, `@` `^` `.` contracted, `5` `4` `_` special
// sounds, `#` number sign, `;` foreign letters, `8` quotation.
constexpr std::string_view kPrefixCellList = "\x22,@^.54_#;8";

// A prefix cell by its place in kPrefixCellList; None for every other cell.
enum class PrefixCell : std::uint8_t {
  None,
  Voiced,                   // dot 5
  SemiVoiced,               // dot 6; before a letter, the capital sign
  Contracted,               // dot 4
  VoicedContracted,         // dots 45
  SemiVoicedContracted,     // dots 46
  Special,                  // dots 26; alone, the question mark
  VoicedSpecial,            // dots 256; alone, the full stop
  VoicedSpecialContracted,  // dots 456
  NumberSign,               // dots 3456
  ForeignLetter,            // dots 56; before a space, the comma
  ForeignQuote,             // dots 236
};

// The prefixes that choose a list of contracted sounds, Contracted to
// VoicedSpecialContracted, in that order.
constexpr int kFirstContractedPrefix = static_cast<int>(PrefixCell::Contracted);
bool choosesContractedSounds(PrefixCell p) {
  return p >= PrefixCell::Contracted && p <= PrefixCell::VoicedSpecialContracted;
}

// Digit cells and what each is written as inside a number.
constexpr std::string_view kDigitCellString = "JABCDEFGHI1'3";
constexpr std::string_view kDigitCharString = "0123456789.,:";

// After the semi-voiced prefix: ﾊ ﾋ ﾌ ﾍ ﾎ, then signs; anything else is a capital sign.
constexpr std::string_view kSemiVoicedCells = "UVX&! '-2";

// A contracted-sound prefix: the kana at position j of `kana` is written as the pair at
// 2j-1, 2j of `pairs`; the first `markedCount` kana get `mark` between the two halves.
struct ContractedSounds {
  std::string_view kana;
  std::string_view pairs;
  char mark;
  int markedCount;
};

// In the order of the prefixes Contracted to VoicedSpecialContracted. Each list
// ends with the sounds that today's Braille writes beyond the older lists (きぇ, ぎぇ, ぴぇ, ふょ, うぁ, ぐぁ, ゔょ, ...).
constexpr ContractedSounds kContractedSounds[] = {
    // dot 4: ｴｾﾁﾃｶｸｺｻｽｿﾀﾂﾄﾅﾇﾉﾊﾌﾎﾏﾑﾓﾗﾙﾛ → ｲｪ ｼｪ ﾃｨ ﾁｪ ｷｬ ｷｭ ｷｮ ｼｬ ｼｭ ｼｮ ﾁｬ ﾁｭ ﾁｮ ﾆｬ ﾆｭ ﾆｮ
    // ﾋｬ ﾋｭ ﾋｮ ﾐｬ ﾐｭ ﾐｮ ﾘｬ ﾘｭ ﾘｮ; ｹﾈﾍﾒﾚｼ → ｷｪ ﾆｪ ﾋｪ ﾐｪ ﾘｪ ｽｨ
    {"\xB4\xBE\xC1\xC3\xB6\xB8\xBA\xBB\xBD\xBF\xC0\xC2\xC4\xC5\xC7\xC9\xCA\xCC\xCE\xCF\xD1\xD3\xD7"
     "\xD9\xDB"
     "\xB9\xC8\xCD\xD2\xDA\xBC",
     "\xB2\xAA\xBC\xAA\xC3\xA8\xC1\xAA\xB7\xAC\xB7\xAD\xB7\xAE\xBC\xAC\xBC\xAD\xBC\xAE\xC1\xAC\xC1"
     "\xAD\xC1\xAE\xC6\xAC\xC6\xAD\xC6\xAE\xCB\xAC\xCB\xAD\xCB\xAE\xD0\xAC\xD0\xAD\xD0\xAE\xD8\xAC"
     "\xD8\xAD\xD8\xAE"
     "\xB7\xAA\xC6\xAA\xCB\xAA\xD0\xAA\xD8\xAA\xBD\xA8",
     0, 0},
    // dots 45: ｶｸｺｻｽｿﾀﾂﾄﾊﾌﾎﾁｾ → ｷﾞｬ ｷﾞｭ ｷﾞｮ ｼﾞｬ ｼﾞｭ ｼﾞｮ ﾁﾞｬ ﾁﾞｭ ﾁﾞｮ ﾋﾞｬ ﾋﾞｭ ﾋﾞｮ ﾃﾞｨ ｼﾞｪ;
    // ｹﾃﾍｼ → ｷﾞｪ ﾁﾞｪ ﾋﾞｪ ｽﾞｨ
    {"\xB6\xB8\xBA\xBB\xBD\xBF\xC0\xC2\xC4\xCA\xCC\xCE\xC1\xBE"
     "\xB9\xC3\xCD\xBC",
     "\xB7\xAC\xB7\xAD\xB7\xAE\xBC\xAC\xBC\xAD\xBC\xAE\xC1\xAC\xC1\xAD\xC1\xAE\xCB\xAC\xCB\xAD\xCB"
     "\xAE\xC3\xA8\xBC\xAA"
     "\xB7\xAA\xC1\xAA\xCB\xAA\xBD\xA8",
     kVoicedMark, 18},
    // dots 46: ﾊﾌﾎﾍﾂﾕﾖ → ﾋﾟｬ ﾋﾟｭ ﾋﾟｮ ﾋﾟｪ ﾃｭ ﾌｭ ﾌｮ
    {"\xCA\xCC\xCE\xCD\xC2\xD5\xD6", "\xCB\xAC\xCB\xAD\xCB\xAE\xCB\xAA\xC3\xAD\xCC\xAD\xCC\xAE",
     kSemiVoicedMark, 4},
    // dots 26: ｲｴｵｶｷｹｺﾀﾁﾂﾃﾄﾊﾋﾍﾎｱ → ｳｨ ｳｪ ｳｫ ｸｧ ｸｨ ｸｪ ｸｫ ﾂｧ ﾂｨ ﾄｩ ﾂｪ ﾂｫ ﾌｧ ﾌｨ ﾌｪ ﾌｫ ｳｧ
    {"\xB2\xB4\xB5\xB6\xB7\xB9\xBA\xC0\xC1\xC2\xC3\xC4\xCA\xCB\xCD\xCE\xB1",
     "\xB3\xA8\xB3\xAA\xB3\xAB\xB8\xA7\xB8\xA8\xB8\xAA\xB8\xAB\xC2\xA7\xC2\xA8\xC4\xA9\xC2\xAA\xC2"
     "\xAB\xCC\xA7\xCC\xA8\xCC\xAA\xCC\xAB\xB3\xA7",
     0, 0},
    // dots 256: ﾂﾊﾋﾍﾎｶｷｹｺ → ﾄﾞｩ ｳﾞｧ ｳﾞｨ ｳﾞｪ ｳﾞｫ ｸﾞｧ ｸﾞｨ ｸﾞｪ ｸﾞｫ
    {"\xC2\xCA\xCB\xCD\xCE\xB6\xB7\xB9\xBA",
     "\xC4\xA9\xB3\xA7\xB3\xA8\xB3\xAA\xB3\xAB\xB8\xA7\xB8\xA8\xB8\xAA\xB8\xAB", kVoicedMark, 9},
    // dots 456: ﾂﾕﾖ → ﾃﾞｭ ｳﾞｭ ｳﾞｮ
    {"\xC2\xD5\xD6", "\xC3\xAD\xB3\xAD\xB3\xAE", kVoicedMark, 3},
};
// Every kana has its pair, and the marked ones are among them.
static_assert([] {
  for (const ContractedSounds& sounds : kContractedSounds) {
    if (sounds.pairs.size() != 2 * sounds.kana.size()) return false;
    if (sounds.markedCount > static_cast<int>(sounds.kana.size())) return false;
  }
  return true;
}());

// The position (1-based) of each byte in a list of cells, 0 for the bytes not in
// it. The walk looks up several lists for every cell, so they are tables.
class CellPositions {
 public:
  constexpr explicit CellPositions(std::string_view list) {
    // Backwards, so that the first occurrence of a byte is the one kept.
    for (std::size_t i = list.size(); i-- > 0;) {
      positions_[static_cast<unsigned char>(list[i])] = static_cast<std::uint8_t>(i + 1);
    }
  }
  // 0 as well for a c that is no byte (kEmpty, kWide, kLineEnd).
  constexpr int operator()(int c) const { return c < 0 || c > 0xFF ? 0 : positions_[c]; }

 private:
  std::array<std::uint8_t, 256> positions_{};
};

constexpr CellPositions kPrefixCellPositions(kPrefixCellList);
constexpr CellPositions kDigitCellPositions(kDigitCellString);
constexpr CellPositions kSemiVoicedCellPositions(kSemiVoicedCells);
// The cells that may begin a two-cell sign of symbolPairStep.
constexpr CellPositions kSymbolPairFirstCells("59-346#;");
// kContractedSounds[i].kana.
constexpr std::array<CellPositions, std::size(kContractedSounds)> kContractedKanaPositions = {
    CellPositions(kContractedSounds[0].kana), CellPositions(kContractedSounds[1].kana),
    CellPositions(kContractedSounds[2].kana), CellPositions(kContractedSounds[3].kana),
    CellPositions(kContractedSounds[4].kana), CellPositions(kContractedSounds[5].kana),
};

bool isDigitCell(int c) { return c >= 'A' && c <= 'J'; }

// The characters of a line, addressed by number (1-based) as the walk reads
// them: the current one, one before it and a few ahead. The starts of the last
// kWindow characters reached are kept, so every access costs constant time and
// the memory does not grow with the line.
class CellLine {
 public:
  explicit CellLine(std::string_view line) : line_(line), singleBytes_(countLeadBytes(line) == 0) {
    // The usual line of single bytes: character k is byte k, no window needed.
    if (singleBytes_) {
      count_ = static_cast<long>(line.size());
    } else {
      for (std::size_t at = 0; at < line.size(); at += charLengthAt(line, at)) ++count_;
    }
    starts_[slot(1)] = 0;
  }

  long count() const { return count_; }
  bool singleBytes() const { return singleBytes_; }

  // REQUIRES: 1 <= k <= count(), and k is at most kWindow - 1 behind the
  // furthest character reached so far.
  std::string_view charAt(long k) const {
    if (singleBytes_) return line_.substr(static_cast<std::size_t>(k - 1), 1);
    reach(k);
    const std::size_t from = starts_[slot(k)];
    return line_.substr(from, charLengthAt(line_, from));
  }

  // Character k as its byte when it is a single byte, kWide when it is a double-byte
  // character, kLineEnd when k lies past the end.
  // The byte where character k starts. REQUIRES: as for charAt.
  std::size_t byteAt(long k) const {
    if (singleBytes_) return static_cast<std::size_t>(k - 1);
    reach(k);
    return starts_[slot(k)];
  }

  int at(long k) const {
    if (k < 1 || k > count_) return kLineEnd;
    if (singleBytes_) return static_cast<unsigned char>(line_[static_cast<std::size_t>(k - 1)]);
    std::string_view c = charAt(k);
    return c.size() == 1 ? static_cast<unsigned char>(c[0]) : kWide;
  }

 private:
  static constexpr long kWindow = 8;
  static std::size_t slot(long k) { return static_cast<std::size_t>(k % kWindow); }

  void reach(long k) const {
    assert(k > reached_ - kWindow);
    for (; reached_ < k; ++reached_) {
      const std::size_t from = starts_[slot(reached_)];
      starts_[slot(reached_ + 1)] = from + charLengthAt(line_, from);
    }
  }

  std::string_view line_;
  bool singleBytes_;
  long count_ = 0;
  mutable long reached_ = 1;
  mutable std::size_t starts_[kWindow] = {};
};

// The kana that kanaStep writes unchanged for a cell when it is read in kana
// reading with no prefix pending and no number going on (a plain kana or the
// empty cell, and no cell that may begin a two-cell sign); 0 for every other
// byte. Most cells of a line are such cells, and the walk takes them at once.
const std::array<unsigned char, 256> kPlainKanaOfCell = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0x20; c <= 0x5F; ++c) {
    const unsigned char k = kanaCell(cellNumber(static_cast<unsigned char>(c)));
    if ((k == ' ' || k >= 0xA0) && kSymbolPairFirstCells(c) == 0) {
      table[static_cast<std::size_t>(c)] = k;
    }
  }
  return table;
}();

// Which Greek letters the letter cells stand for after a Greek sign.
enum class GreekCase : std::uint8_t { None, Capitals, SmallLetters };

// Out of the walk's way: lines seldom have doubtful spots, and the walk's
// steps stay small enough to be inlined into it.
[[gnu::cold, gnu::noinline]] void addNote(SpotNotes& notes, SpotKind kind, std::size_t first,
                                          std::size_t end) {
  notes.push_back({kind, first, end});
}

struct TranslatorState {
  TranslatorState(SjisString& out, SpotNotes* spotNotes) : text(out), notes(spotNotes) {}

  TranslatorMode mode = TranslatorMode::KanaMode;
  PrefixCell pendingPrefix = PrefixCell::None;  // waiting for the next cell; KanaMode only
  bool inNumber = false;                        // from the number sign on, while the number lasts
  int capitalCount = 0;                         // capital signs in force; letter modes only
  GreekCase greekCase = GreekCase::None;
  bool parenOpen = false;  // "(" was written for a dots-2356 cell in this line
  bool quoteOpen = false;  // "｢" was written for a dots-36 cell in this line
  long pos = 1;            // character number of the current character
  long count = 0;          // characters in the line
  ByteWriter text;

  // The doubtful spots, when they are asked for, and the bytes where what may
  // turn out doubtful began: the pending prefix, the last "(" and "｢" written,
  // the quotation opened in this line (npos: none).
  SpotNotes* notes;
  std::size_t prefixByte = 0;
  std::size_t parenByte = 0;
  std::size_t quoteByte = 0;
  std::size_t foreignQuoteByte = SjisString::npos;

  void note(SpotKind kind, std::size_t first, std::size_t end) {
    if (notes != nullptr) addNote(*notes, kind, first, end);
  }
  // A pending prefix is dropped unread.
  void dropPrefix() {
    if (pendingPrefix != PrefixCell::None && notes != nullptr) {
      addNote(*notes, SpotKind::UnknownPrefixedCell, prefixByte, prefixByte + 1);
    }
  }
};

// Leaves any letter mode for kana reading with nothing pending.
void enterKanaMode(TranslatorState& s) {
  s.mode = TranslatorMode::KanaMode;
  s.pendingPrefix = PrefixCell::None;
  s.capitalCount = 0;
  s.inNumber = false;
  s.greekCase = GreekCase::None;
}

// Two-cell signs of mathematics and punctuation. May use up the following cell, or turn
// c into the number sign that follows a sign.
void symbolPairStep(TranslatorState& s, const CellLine& line, int& c) {
  const int next = line.at(s.pos + 1);
  auto write = [&](std::string_view t) { s.text += t; };
  auto useUp = [&] {
    ++s.pos;
    c = kEmpty;
  };
  auto moveToNumberSign = [&] {
    ++s.pos;
    c = '#';
  };
  if (c == '-' && next == '-') {
    write("\xB6\xD7");  // ｶﾗ
    useUp();
  } else if (c == '#' && next == '\'') {
    write("'");
    useUp();
    s.inNumber = true;
  } else if (c == '5' && next == '5') {
    write(">");
    useUp();
  } else if (c == '5' && next == '9') {
    write("+-");
    useUp();
  } else if (c == '9' && next == '9') {
    write("<");
    useUp();
  } else if (c == '4' && next == '4') {
    write(">=");
    useUp();
  } else if (c == '6' && next == '6') {
    write("<=");
    useUp();
  } else if (c == '3' && next == '3') {
    const int after = line.at(s.pos + 2);
    write(after == ' ' || after == kLineEnd ? "-" : "=");
    useUp();
  } else if (c == '9' && next == '#') {
    write("-");
    moveToNumberSign();
  } else if (c == '5' && next == '#') {
    write("+");
    moveToNumberSign();
  } else if (c == '-' && next == '#' && s.inNumber) {
    write("-");
    moveToNumberSign();
  } else if (c == ';' && next == 'P' && s.inNumber && line.at(s.pos + 2) == ' ') {
    write("%");
    useUp();
    s.inNumber = false;
  }
}

// A dot-3 cell inside a number is the digit-group comma when exactly three digit cells
// follow it (1,000 and 12,345,678); anything else ends the number.
bool isDigitGroupComma(const CellLine& line, long pos) {
  return isDigitCell(line.at(pos + 1)) && isDigitCell(line.at(pos + 2)) &&
         isDigitCell(line.at(pos + 3)) && !isDigitCell(line.at(pos + 4));
}

// Digits and the signs inside a number, while inNumber.
void numberStep(TranslatorState& s, const CellLine& line, int& c) {
  int d = kDigitCellPositions(c);
  if (c == '\'' && !isDigitGroupComma(line, s.pos)) d = 0;
  if (d > 0) {
    s.text += kDigitCharString[static_cast<std::size_t>(d - 1)];
    c = kEmpty;
    return;
  }
  s.inNumber = false;
  if (s.mode != TranslatorMode::KanaMode) return;
  const int next = line.at(s.pos + 1);
  if (c == '-' && isDigitCell(next)) {
    // A connector before a kana that looks like a digit: dropped.
    c = kEmpty;
  } else if (c == '4' && next == ' ') {
    s.text += '.';
    c = kEmpty;
  }
}

// Whether dots 36 ending a letter passage is a hyphen. After a Latin word it is
// the connector to the kana that follow (X線, Tokyoと), which writes nothing,
// unless another Latin word or a number follows (MS-DOS, Ctrl-Z, A-1). Inside
// a foreign-language quotation it is always the hyphen.
bool writesHyphen(const TranslatorState& s, const CellLine& line) {
  if (s.mode == TranslatorMode::ForeignQuoteMode) return true;
  const int next = line.at(s.pos + 1);
  return next == ';' || next == '8' || next == '#';
}

// Latin and Greek letters, capitals and the signs that end a letter passage.
void letterModeStep(TranslatorState& s, const CellLine& line, int c,
                    std::string_view greekCellOrder) {
  switch (c) {
    case '0':  // end of a foreign-language quotation
      enterKanaMode(s);
      return;
    case ';':
      s.capitalCount = 0;
      s.greekCase = GreekCase::None;
      return;
    case ',':
      ++s.capitalCount;
      s.greekCase = GreekCase::None;
      return;
    case '#':
      s.inNumber = true;
      s.greekCase = GreekCase::None;
      return;
    case '@':
      s.capitalCount = 0;
      s.greekCase = GreekCase::SmallLetters;
      return;
    case '.':
      s.capitalCount = 0;
      s.greekCase = GreekCase::Capitals;
      return;
    case '\x22':
      if (line.at(s.pos + 1) == '1') {
        s.text += ':';
        ++s.pos;
      } else if (s.mode == TranslatorMode::ForeignWordMode) {
        // Ends the word; read again as the voiced prefix.
        s.mode = TranslatorMode::KanaMode;
        s.pendingPrefix = PrefixCell::None;
        --s.pos;
      } else {
        s.text += '\x22';
      }
      s.capitalCount = 0;
      s.inNumber = false;
      s.greekCase = GreekCase::None;
      return;
    case '-':
      if (writesHyphen(s, line)) s.text += '-';
      enterKanaMode(s);
      return;
    default:
      break;
  }
  if (s.greekCase != GreekCase::None) {
    const int g = greekPosition(greekCellOrder, static_cast<unsigned char>(c));
    if (g > 0) {
      s.text += '\x83';
      s.text += static_cast<char>((s.greekCase == GreekCase::Capitals ? 0x9F : 0xBF) + g - 1);
    } else {
      s.text += static_cast<char>(c);
      s.greekCase = GreekCase::None;
    }
    return;
  }
  unsigned char letter = letterCell(cellNumber(static_cast<unsigned char>(c)));
  if (c == ' ') s.capitalCount = 0;
  if (s.capitalCount > 0) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<unsigned char>(letter - 0x20);
    if (s.capitalCount == 1) s.capitalCount = 0;
  }
  if (letter < 0x80) {
    s.text += static_cast<char>(letter);
  } else {
    const std::size_t at = line.byteAt(s.pos);
    s.note(SpotKind::UnreadSymbol, at, at + 1);
  }
}

// The symbol cells `-`, `2`, `6`, `7` read with no prefix pending.
void symbolCell(TranslatorState& s, const CellLine& line, int c) {
  const int next = line.at(s.pos + 1);
  auto writeUsingUp = [&](std::string_view t) {
    s.text += t;
    ++s.pos;
  };
  if (c == '7' && next == '1') {
    writeUsingUp("]");
  } else if (c == '7' && next == '2') {
    writeUsingUp(">");
  } else if (c == '-' && next == '1') {
    writeUsingUp("}");
  } else if (c == '-' && next == '2') {
    writeUsingUp("\xA3");  // ｣
  } else if (c == '6' && next == ' ') {
    writeUsingUp("!");
  } else if (c == '6' && (next == kLineEnd || next == '7' || next == '-')) {
    s.text += '!';
  } else if (c == '7') {
    s.text += s.parenOpen ? ')' : '(';
    s.parenOpen = !s.parenOpen;
    if (s.parenOpen && s.notes != nullptr) s.parenByte = line.byteAt(s.pos);
  } else if (c == '-') {
    s.text += s.quoteOpen ? '\xA3' : '\xA2';  // ｣ ｢
    s.quoteOpen = !s.quoteOpen;
    if (s.quoteOpen && s.notes != nullptr) s.quoteByte = line.byteAt(s.pos);
  } else if (s.notes != nullptr) {
    // `2`, and `6` before any other character, write nothing.
    const std::size_t at = line.byteAt(s.pos);
    s.note(SpotKind::UnreadSymbol, at, at + 1);
  }
}

// The kana k of a contracted-sound prefix; false when k is not in its list.
bool writeContracted(TranslatorState& s, PrefixCell prefix, unsigned char k) {
  const auto list = static_cast<std::size_t>(static_cast<int>(prefix) - kFirstContractedPrefix);
  const ContractedSounds& table = kContractedSounds[list];
  const int j = kContractedKanaPositions[list](k);
  if (j == 0) return false;
  const std::string_view pair = table.pairs.substr(static_cast<std::size_t>(2 * (j - 1)), 2);
  s.text += pair[0];
  if (j <= table.markedCount) s.text += table.mark;
  s.text += pair[1];
  return true;
}

void kanaStep(TranslatorState& s, const CellLine& line, int c) {
  const unsigned char k = kanaCell(cellNumber(static_cast<unsigned char>(c)));
  const auto q = static_cast<PrefixCell>(kPrefixCellPositions(k));
  if (q == PrefixCell::Voiced || q == PrefixCell::SemiVoiced || choosesContractedSounds(q)) {
    if (q == PrefixCell::SemiVoiced && s.pendingPrefix == PrefixCell::SemiVoiced) {
      // The double capital sign.
      s.mode = TranslatorMode::CapitalWordMode;
      s.capitalCount = 2;
      s.pendingPrefix = PrefixCell::None;
    } else {
      s.dropPrefix();
      s.pendingPrefix = q;
      if (s.notes != nullptr) s.prefixByte = line.byteAt(s.pos);
    }
    s.inNumber = false;
    return;
  }
  if (q == PrefixCell::NumberSign) {
    s.dropPrefix();
    s.pendingPrefix = PrefixCell::None;
    s.inNumber = true;
    return;
  }
  if (q == PrefixCell::ForeignLetter || q == PrefixCell::ForeignQuote) {
    s.dropPrefix();
    const int next = line.at(s.pos + 1);
    if (c == ';' && (next == ' ' || next == kLineEnd)) {
      s.text += '\xA4';  // ､ (the space after it is used up)
      ++s.pos;
    } else if (c == ';' && (next == '\'' || next == '-')) {
      s.text += '\xA2';  // ｢
      ++s.pos;
    } else if (c == ';' && next == '7') {
      s.text += '<';
      ++s.pos;
    } else {
      s.mode = q == PrefixCell::ForeignLetter ? TranslatorMode::ForeignWordMode
                                              : TranslatorMode::ForeignQuoteMode;
      if (q == PrefixCell::ForeignQuote && s.notes != nullptr) {
        s.foreignQuoteByte = line.byteAt(s.pos);
      }
      s.capitalCount = 0;
      s.greekCase = GreekCase::None;
    }
    s.pendingPrefix = PrefixCell::None;
    s.inNumber = false;
    return;
  }

  const PrefixCell prefix = s.pendingPrefix;
  s.pendingPrefix = PrefixCell::None;
  switch (prefix) {
    case PrefixCell::None:
      if (k == ' ' || k >= 0xA0) {
        s.text += static_cast<char>(k);
      } else {
        symbolCell(s, line, c);
      }
      return;
    case PrefixCell::Voiced:
      if (c == ' ') {
        s.text += '\xA5';  // ･
      } else if (c == '1') {
        s.text += ':';
      } else if (c == '7') {
        s.text += '[';
      } else if (c == '-') {
        s.text += '{';
      } else {
        s.text += static_cast<char>(k);
        s.text += kVoicedMark;
      }
      return;
    case PrefixCell::SemiVoiced: {
      const int position = kSemiVoicedCellPositions(c);
      if (position >= 1 && position <= 5) {
        s.text += static_cast<char>(k);
        s.text += kSemiVoicedMark;
      } else if (c == '-') {
        s.text += ':';
      } else if (c == '2') {
        s.text += '\xA3';  // ｣
      } else if (c == ' ' || c == '\'') {
        s.text += ' ';
      } else {
        // The dot 6 was a capital sign: read the cell again as a letter.
        s.mode = TranslatorMode::CapitalWordMode;
        s.capitalCount = 1;
        --s.pos;
      }
      return;
    }
    case PrefixCell::Contracted:
    case PrefixCell::VoicedContracted:
    case PrefixCell::SemiVoicedContracted:
    case PrefixCell::Special:
    case PrefixCell::VoicedSpecial:
    case PrefixCell::VoicedSpecialContracted:
      break;
    case PrefixCell::NumberSign:
    case PrefixCell::ForeignLetter:
    case PrefixCell::ForeignQuote:
      return;  // never pending: taken when they are read
  }
  if (writeContracted(s, prefix, k)) return;
  // Not a sound: the question mark or the full stop before a space, `7` or `-`.
  if ((prefix != PrefixCell::Special && prefix != PrefixCell::VoicedSpecial) ||
      (c != ' ' && c != '7' && c != '-')) {
    if (s.notes != nullptr) {
      s.note(SpotKind::UnknownPrefixedCell, s.prefixByte, line.byteAt(s.pos) + 1);
    }
    return;
  }
  s.text += prefix == PrefixCell::Special ? '?' : '\xA1';  // ｡
  if (c != ' ') symbolCell(s, line, c);
}

}  // namespace

SjisString translateBrailleLine(std::string_view line, bool& foreignQuoteCarry,
                                std::string_view greekCellOrder) {
  SjisString text;
  translateBrailleLine(line, foreignQuoteCarry, greekCellOrder, text);
  return text;
}

bool translateBrailleLine(std::string_view line, bool& foreignQuoteCarry,
                          std::string_view greekCellOrder, SjisString& text, SpotNotes* notes) {
  text.clear();
  if (line.empty()) return false;
  const CellLine cells(line);
  TranslatorState s(text, notes);
  s.mode = foreignQuoteCarry ? TranslatorMode::ForeignQuoteMode : TranslatorMode::KanaMode;
  s.count = cells.count();
  s.text.reserve(line.size() + line.size() / 2);

  for (; s.pos <= s.count; ++s.pos) {
    const int byte = cells.at(s.pos);
    if (byte == kWide || !isCell(static_cast<unsigned char>(byte))) {
      if (byte != 0x0C) s.text += cells.charAt(s.pos);
      s.dropPrefix();
      s.pendingPrefix = PrefixCell::None;
      s.capitalCount = 0;
      s.inNumber = false;
      s.greekCase = GreekCase::None;
      if (s.mode == TranslatorMode::ForeignWordMode) s.mode = TranslatorMode::KanaMode;
      continue;
    }
    // The common case, as kanaStep would take it (see kPlainKanaOfCell).
    if (s.mode == TranslatorMode::KanaMode && s.pendingPrefix == PrefixCell::None && !s.inNumber &&
        kPlainKanaOfCell[static_cast<std::size_t>(byte)] != 0) {
      s.text += static_cast<char>(kPlainKanaOfCell[static_cast<std::size_t>(byte)]);
      continue;
    }
    int c = byte;
    if (kSymbolPairFirstCells(c) > 0) symbolPairStep(s, cells, c);
    if (s.inNumber && c != kEmpty) numberStep(s, cells, c);
    if (c == kEmpty) continue;
    if (s.mode == TranslatorMode::ForeignWordMode && (c == ' ' || c == '7' || c == '#')) {
      enterKanaMode(s);
    }
    switch (s.mode) {
      case TranslatorMode::KanaMode:
        kanaStep(s, cells, c);
        break;
      case TranslatorMode::ForeignWordMode:
      case TranslatorMode::ForeignQuoteMode:
      case TranslatorMode::CapitalWordMode:
        letterModeStep(s, cells, c, greekCellOrder);
        break;
    }
  }

  switch (s.mode) {
    case TranslatorMode::KanaMode:
      if (s.pendingPrefix == PrefixCell::Voiced) {
        s.text += '\xA5';  // ･
      } else if (s.pendingPrefix == PrefixCell::Special) {
        s.text += '?';
      } else if (s.pendingPrefix == PrefixCell::VoicedSpecial) {
        s.text += '\xA1';  // ｡
      } else {
        s.dropPrefix();
      }
      break;
    case TranslatorMode::ForeignWordMode:
    case TranslatorMode::ForeignQuoteMode:
    case TranslatorMode::CapitalWordMode:
      break;
  }
  foreignQuoteCarry = s.mode == TranslatorMode::ForeignQuoteMode;
  if (notes != nullptr) {
    // Each line pairs its own brackets; a quotation may rightly go on.
    if (s.parenOpen) s.note(SpotKind::ParenthesisOpen, s.parenByte, s.parenByte + 1);
    if (s.quoteOpen) s.note(SpotKind::CornerBracketOpen, s.quoteByte, s.quoteByte + 1);
    if (foreignQuoteCarry && s.foreignQuoteByte != SjisString::npos) {
      s.note(SpotKind::ForeignQuoteOpened, s.foreignQuoteByte, s.foreignQuoteByte + 1);
    }
  }
  return !cells.singleBytes();
}

}  // namespace kvt

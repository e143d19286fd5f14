// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/spot_report.h"

#include <algorithm>
#include <string>
#include <utility>

#include "text/braille_cells.h"
#include "text/sjis.h"

namespace kvt {

namespace {

// What each kind of spot is called, and what was done there.
// 表にない前置点の組
constexpr std::string_view kSpotUnknownPrefixedCell = "\x95\\\x82\xC9\x82\xC8\x82\xA2\x91O\x92u\x93_\x82\xCC\x91g";
// 読めない記号
constexpr std::string_view kSpotUnreadSymbol = "\x93\xC7\x82\xDF\x82\xC8\x82\xA2\x8BL\x8D\x86";
// 罫線とみなした行
constexpr std::string_view kSpotRuledLineCleared = "\x8Cr\x90\xFC\x82\xC6\x82\xDD\x82\xC8\x82\xB5\x82\xBD\x8Ds";
// マス3の連続
constexpr std::string_view kSpotThreeCellRunRemoved = "\x83}\x83X3\x82\xCC\x98" "A\x91\xB1";
// 閉じていない括弧
constexpr std::string_view kSpotParenthesisOpen = "\x95\xC2\x82\xB6\x82\xC4\x82\xA2\x82\xC8\x82\xA2\x8A\x87\x8C\xCA";
// 閉じていないかぎ括弧
constexpr std::string_view kSpotCornerBracketOpen = "\x95\xC2\x82\xB6\x82\xC4\x82\xA2\x82\xC8\x82\xA2\x82\xA9\x82\xAC\x8A\x87\x8C\xCA";
// 閉じていない外国語引用符
constexpr std::string_view kSpotForeignQuoteOpen = "\x95\xC2\x82\xB6\x82\xC4\x82\xA2\x82\xC8\x82\xA2\x8AO\x8D\x91\x8C\xEA\x88\xF8\x97p\x95\x84";
// ひらがなにない文字
constexpr std::string_view kSpotKatakanaKept = "\x82\xD0\x82\xE7\x82\xAA\x82\xC8\x82\xC9\x82\xC8\x82\xA2\x95\xB6\x8E\x9A";
// 半角にない文字
constexpr std::string_view kSpotDoubleByteKept = "\x94\xBC\x8Ap\x82\xC9\x82\xC8\x82\xA2\x95\xB6\x8E\x9A";
// 出力にない字
constexpr std::string_view kSpotKanjiNotInOutput = "\x8Fo\x97\xCD\x82\xC9\x82\xC8\x82\xA2\x8E\x9A";
// 漢字変換の失敗
constexpr std::string_view kSpotEngineFailed = "\x8A\xBF\x8E\x9A\x95\xCF\x8A\xB7\x82\xCC\x8E\xB8\x94s";
// かなで書きました
constexpr std::string_view kSpotWrittenInKana = "\x82\xA9\x82\xC8\x82\xC5\x8F\x91\x82\xAB\x82\xDC\x82\xB5\x82\xBD";
// 削除しました
constexpr std::string_view kSpotDropped = "\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// 空行にしました
constexpr std::string_view kSpotEmptied = "\x8B\xF3\x8Ds\x82\xC9\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// 行末で開いたままです
constexpr std::string_view kSpotOpenAtLineEnd = "\x8Ds\x96\x96\x82\xC5\x8AJ\x82\xA2\x82\xBD\x82\xDC\x82\xDC\x82\xC5\x82\xB7";
// 文書の終わりで開いたままです
constexpr std::string_view kSpotOpenAtDocumentEnd = "\x95\xB6\x8F\x91\x82\xCC\x8FI\x82\xED\x82\xE8\x82\xC5\x8AJ\x82\xA2\x82\xBD\x82\xDC\x82\xDC\x82\xC5\x82\xB7";
// カタカナのままです
constexpr std::string_view kSpotKeptKatakana = "\x83J\x83^\x83J\x83i\x82\xCC\x82\xDC\x82\xDC\x82\xC5\x82\xB7";
// 全角のままです
constexpr std::string_view kSpotKeptFullWidth = "\x91S\x8Ap\x82\xCC\x82\xDC\x82\xDC\x82\xC5\x82\xB7";
// ほかに 
constexpr std::string_view kSpotMore = "\x82\xD9\x82\xA9\x82\xC9 ";
//  か所
constexpr std::string_view kSpotPlaces = " \x82\xA9\x8F\x8A";
// 確認が必要な箇所が 
constexpr std::string_view kSpotTotalBefore = "\x8Am\x94" "F\x82\xAA\x95K\x97v\x82\xC8\x89\xD3\x8F\x8A\x82\xAA ";
//  か所あります
constexpr std::string_view kSpotTotalAfter = " \x82\xA9\x8F\x8A\x82\xA0\x82\xE8\x82\xDC\x82\xB7";
// 【
constexpr std::string_view kSpotMarkOpen = "\x81y";
// 】
constexpr std::string_view kSpotMarkClose = "\x81z";
// …
constexpr std::string_view kSpotEllipsis = "\x81" "c";

// Turns the doubtful spots of a conversion into console lines for a proofreader. Each reported
// spot is counted as it arrives; the first ones are stored whole and later ones only add to a
// count for their kind, so memory stays bounded however many there are. Printing comes after the
// run: it cuts each stored excerpt into three pieces, marks the middle one, and ends with the
// counts. The program's wording and the excerpts are Shift-JIS until the console encodes them,
// whereas the Unicode Braille is built directly as UTF-8 and must not be encoded again.
struct KindWords {
  std::string_view kind;
  std::string_view what;  // empty: not reported
};

// Pairs the name of a kind with what was done about it. Empty words are the signal that a kind is
// not reported, which doubtfulSpot relies on. The switch has no default, so a compiler that checks
// enum switches can point out a kind without words.
KindWords wordsOf(DoubtfulSpot::Kind kind) {
  switch (kind) {
    case DoubtfulSpot::Kind::BlankLineDropped:
      return {};
    case DoubtfulSpot::Kind::UnknownPrefixedCell:
      return {kSpotUnknownPrefixedCell, kSpotDropped};
    case DoubtfulSpot::Kind::UnreadSymbol:
      return {kSpotUnreadSymbol, kSpotDropped};
    case DoubtfulSpot::Kind::RuledLineCleared:
      return {kSpotRuledLineCleared, kSpotEmptied};
    case DoubtfulSpot::Kind::ThreeCellRunRemoved:
      return {kSpotThreeCellRunRemoved, kSpotDropped};
    case DoubtfulSpot::Kind::ParenthesisOpen:
      return {kSpotParenthesisOpen, kSpotOpenAtLineEnd};
    case DoubtfulSpot::Kind::CornerBracketOpen:
      return {kSpotCornerBracketOpen, kSpotOpenAtLineEnd};
    case DoubtfulSpot::Kind::ForeignQuoteOpen:
      return {kSpotForeignQuoteOpen, kSpotOpenAtDocumentEnd};
    case DoubtfulSpot::Kind::KatakanaKept:
      return {kSpotKatakanaKept, kSpotKeptKatakana};
    case DoubtfulSpot::Kind::DoubleByteKept:
      return {kSpotDoubleByteKept, kSpotKeptFullWidth};
    case DoubtfulSpot::Kind::KanjiNotInOutput:
      return {kSpotKanjiNotInOutput, kSpotWrittenInKana};
    case DoubtfulSpot::Kind::EngineFailed:
      return {kSpotEngineFailed, kSpotWrittenInKana};
  }
  // Reached for a value outside the enumeration, which is thereby treated as not reported.
  return {};
}

// The excerpt of a spot with its own cells marked, in Shift-JIS, as the
// pieces before, of and after them.
struct Marked {
  std::string_view before;
  std::string_view spot;
  std::string_view after;
  bool cut;  // the spot goes on past the excerpt
};

// The spot's byte positions count in the line, while the excerpt starts at excerptFirst, so both
// ends are shifted by that amount. With excerptFirst 10, a 20-byte excerpt and a spot from 12 to
// 14, the pieces are bytes 0 to 2, 2 to 4 and 4 to 20. The pieces are views into spot.excerpt and
// are valid only as long as the spot is.
Marked marked(const DoubtfulSpot& spot) {
  const std::string_view excerpt = spot.excerpt;
  // The inner min keeps the unsigned subtraction from wrapping: a spot that begins before the
  // excerpt gives 0. The outer one keeps the start within the excerpt.
  const std::size_t from = std::min(spot.firstByte - std::min(spot.firstByte, spot.excerptFirst),
                                    excerpt.size());
  // The lower bound is the start just found, so the length below cannot become negative.
  const std::size_t to =
      std::clamp(spot.endByte - std::min(spot.endByte, spot.excerptFirst), from, excerpt.size());
  // In the example above, an end at 35 is clamped to 20, and since 35 lies beyond 10 + 20 the spot
  // counts as cut.
  return {excerpt.substr(0, from), excerpt.substr(from, to - from), excerpt.substr(to),
          spot.endByte > spot.excerptFirst + excerpt.size()};
}

// A control byte is shown as "・": the report must not reach the terminal's
// controls.
constexpr std::string_view kControlShown = "\x81\x45";

// Steps by whole characters, so a double-byte character is copied intact and only single bytes are
// tested for being controls.
std::string shown(std::string_view sjis) {
  std::string out;
  for (std::size_t at = 0; at < sjis.size();) {
    const std::size_t len = charLengthAt(sjis, at);
    const auto b = static_cast<unsigned char>(sjis[at]);
    if (len == 1 && (b < 0x20 || b == 0x7F)) {
      out += kControlShown;
    } else {
      out += sjis.substr(at, len);
    }
    at += len;
  }
  return out;
}

// Cells as Unicode Braille (lower-case NABCC as its cell), in UTF-8; any other
// character as the console shows it.
std::string unicodeBraille(std::string_view sjis, Console& console) {
  std::string out;
  for (std::size_t at = 0; at < sjis.size();) {
    // The length matters here because the second byte of a Shift-JIS character can lie in the
    // ASCII range. Without it, such a byte would be shown as a cell of its own.
    const std::size_t len = charLengthAt(sjis, at);
    auto b = static_cast<unsigned char>(sjis[at]);
    // Lower-case letters lie 0x20 above their cells: "a" is 0x61 and becomes 0x41, the cell "A".
    if (len == 1 && b >= 0x60 && b <= 0x7F) b = static_cast<unsigned char>(b - 0x20);
    if (len == 1 && b >= 0x20 && b <= 0x5F) {
      // Unicode's six-dot patterns run from U+2800 to U+283F, in UTF-8 E2 A0 80 to E2 A0 BF. The
      // first two bytes are therefore fixed and the dots, one bit each, are added to the third.
      out += '\xE2';
      out += '\xA0';
      out += static_cast<char>(0x80 + dotsOfCell(b));
    } else {
      out += console.encode(shown(sjis.substr(at, len)));
    }
    at += len;
  }
  return out;
}

constexpr std::size_t kindIndex(DoubtfulSpot::Kind kind) { return static_cast<std::size_t>(kind); }

}  // namespace

// The counts are indexed by kind, so EngineFailed has to remain the last enumerator. A kind added
// after it would need this check and kKinds changed together.
static_assert(kindIndex(DoubtfulSpot::Kind::EngineFailed) + 1 == SpotReport::kKinds,
              "a count for every kind");

void SpotReport::doubtfulSpot(const DoubtfulSpot& spot) {
  // Unreported kinds leave before the total is raised, so the total matches what print shows.
  if (wordsOf(spot.kind).what.empty()) return;
  ++total_;
  // Of 25 reported spots the first 20 are stored in order of arrival, and the other 5 only raise
  // the counts of their kinds.
  if (listed_.size() < kListed) {
    listed_.push_back(spot);
  } else if (kindIndex(spot.kind) < kKinds) {
    ++unlisted_[kindIndex(spot.kind)];
  }
}

std::string SpotReport::spotLine(const DoubtfulSpot& spot, Console& console) const {
  const KindWords words = wordsOf(spot.kind);
  const Marked m = marked(spot);
  // Assembled entirely in Shift-JIS and encoded once below. The control bytes are replaced piece
  // by piece, before the marks go in.
  std::string cells = shown(m.before);
  cells += kSpotMarkOpen;
  cells += shown(m.spot);
  // The ellipsis stands inside the closing mark, since it is the spot itself that continues.
  if (m.cut) cells += kSpotEllipsis;
  cells += kSpotMarkClose;
  cells += shown(m.after);
  // The file name as the user gave it; the rest is the program's text.
  std::string line = "kvt: " + fileName_ + ":" + std::to_string(spot.inputLine) + ": ";
  line += console.encode(words.kind);
  line += ": ";
  line += console.encode(cells);
  if (unicodeBraille_) {
    line += " (";
    // The pieces already come back in their final bytes, so here the marks are encoded one at a
    // time instead of the whole string.
    line += unicodeBraille(m.before, console);
    line += console.encode(kSpotMarkOpen);
    line += unicodeBraille(m.spot, console);
    if (m.cut) line += console.encode(kSpotEllipsis);
    line += console.encode(kSpotMarkClose);
    line += unicodeBraille(m.after, console);
    line += ")";
  }
  line += ": ";
  line += console.encode(words.what);
  return line;
}

// Listed spots and remaining counts together add up to the total: 23 spots give 20 lines, then
// counts that sum to 3, then 23.
void SpotReport::print(Console& console) const {
  if (total_ == 0) return;
  for (const DoubtfulSpot& spot : listed_) console.detailLine(spotLine(spot, console));
  for (std::size_t k = 0; k < kKinds; ++k) {
    if (unlisted_[k] == 0) continue;
    // The index is turned back into its kind to find the words. Dropped blank lines never raise
    // their count, so their empty words are not printed.
    const KindWords words = wordsOf(static_cast<DoubtfulSpot::Kind>(k));
    std::string line = std::string(words.kind) + ": " + std::string(kSpotMore) +
                       std::to_string(unlisted_[k]) + std::string(kSpotPlaces);
    console.detailLine("kvt: " + console.encode(line));
  }
  const std::string total =
      std::string(kSpotTotalBefore) + std::to_string(total_) + std::string(kSpotTotalAfter);
  console.detailLine("kvt: " + console.encode(total));
}

}  // namespace kvt

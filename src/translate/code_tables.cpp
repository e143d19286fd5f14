#include "translate/code_tables.h"

#include <array>
#include <cstdint>

namespace kvt {
namespace {

// Indexed by cell number - 1. Kana entries are half-width katakana bytes
// (0xA6 and above); the prefix and symbol cells stand for themselves.
constexpr std::array<std::uint8_t, 64> kKanaCellTable = {
    0x20, 0xCE, 0x22, 0x23, 0xB9, 0xB8, 0xCD, 0xDC, 0xD0, 0xD3, 0xB6, 0xD5, 0x2C,
    0x2D, 0x2E, 0xD4, 0xDD, 0xAF, 0x32, 0xB0, 0x34, 0x35, 0x36, 0x37, 0x38, 0xA6,
    0xBB, 0x3B, 0xB7, 0xD2, 0xD6, 0xBD, 0x40, 0xB1, 0xB2, 0xB3, 0xD9, 0xD7, 0xB4,
    0xDA, 0xD8, 0xB5, 0xDB, 0xC5, 0xC6, 0xC7, 0xC2, 0xC0, 0xC8, 0xC3, 0xC1, 0xC9,
    0xC4, 0xCA, 0xCB, 0xBF, 0xCC, 0xD1, 0xCF, 0xBA, 0xBC, 0xBE, 0x5E, 0x5F};

// Indexed by cell number - 1. The three kana bytes (ﾎ, ﾞ, ﾝ) mark cells that
// letter reading never writes.
constexpr std::array<std::uint8_t, 64> kLetterCellTable = {
    0x20, 0xCE, 0x29, 0x23, 0x5C, 0x23, 0x26, 0x27, 0x5B, 0x5D, 0x2A, 0x2B, 0x2C,
    0x2D, 0xDE, 0x2F, 0xDD, 0x2C, 0x3B, 0x3A, 0x2E, 0x3E, 0x21, 0x22, 0x3F, 0x3C,
    0x7E, 0x3B, 0x7B, 0x3D, 0x7D, 0x24, 0x28, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66,
    0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0x73,
    0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x40, 0x7C, 0x25, 0x5E, 0x5F};

constexpr unsigned char kSmallTsu = 0xAF;   // ｯ
constexpr unsigned char kLongVowel = 0xB0;  // ｰ
constexpr unsigned char kFullCell = '=';

// isKanaLetter by byte, from kKanaCellTable.
constexpr std::array<bool, 256> kKanaLetters = [] {
  std::array<bool, 256> letters{};
  for (int b = 0xA6; b <= 0xDD; ++b) letters[static_cast<std::size_t>(b)] = true;
  letters[kSmallTsu] = letters[kLongVowel] = false;
  for (int cell = 0x20; cell <= 0x5F; ++cell) {
    const bool letter = cell != kFullCell && letters[kKanaCellTable[cell - 0x20]];
    letters[static_cast<std::size_t>(cell)] = letter;
    if (cell >= 0x40) letters[static_cast<std::size_t>(cell + 0x20)] = letter;  // lower case
  }
  return letters;
}();

// Half-width forms of ァ (0x8340) to ヶ (0x8396) in code order; voiced kana
// carry "ﾞ", semi-voiced "ﾟ". ヮ ヰ ヱ ヵ ヶ have no half-width form and take
// the nearest plain kana.
constexpr std::array<std::string_view, kKanaOrderCount> kKanaOrderList = {
    "\xA7", "\xB1", "\xA8", "\xB2", "\xA9", "\xB3", "\xAA", "\xB4", "\xAB", "\xB5",  // 0-9
    "\xB6", "\xB6\xDE", "\xB7", "\xB7\xDE", "\xB8", "\xB8\xDE", "\xB9", "\xB9\xDE", "\xBA",
    "\xBA\xDE",  // 10-19
    "\xBB", "\xBB\xDE", "\xBC", "\xBC\xDE", "\xBD", "\xBD\xDE", "\xBE", "\xBE\xDE", "\xBF",
    "\xBF\xDE",  // 20-29
    "\xC0", "\xC0\xDE", "\xC1", "\xC1\xDE", "\xAF", "\xC2", "\xC2\xDE", "\xC3", "\xC3\xDE",
    "\xC4",  // 30-39
    "\xC4\xDE", "\xC5", "\xC6", "\xC7", "\xC8", "\xC9", "\xCA", "\xCA\xDE", "\xCA\xDF",
    "\xCB",  // 40-49
    "\xCB\xDE", "\xCB\xDF", "\xCC", "\xCC\xDE", "\xCC\xDF", "\xCD", "\xCD\xDE", "\xCD\xDF",
    "\xCE", "\xCE\xDE",  // 50-59
    "\xCE\xDF", "\xCF", "\xD0", "\xD1", "\xD2", "\xD3", "\xAC", "\xD4", "\xAD", "\xD5",  // 60-69
    "\xAE", "\xD6", "\xD7", "\xD8", "\xD9", "\xDA", "\xDB", "\xDC", "\xDC", "\xB2",  // 70-79
    "\xB4", "\xA6", "\xDD", "\xB3\xDE", "\xB6", "\xB6\xDE"};                        // 80-85

}  // namespace

unsigned char kanaCell(int number) { return kKanaCellTable[static_cast<std::size_t>(number - 1)]; }

unsigned char letterCell(int number) {
  return kLetterCellTable[static_cast<std::size_t>(number - 1)];
}

bool isKanaLetter(unsigned char b) { return kKanaLetters[b]; }

bool isRuleRun(unsigned char first, unsigned char inner, unsigned char last) {
  return !isKanaLetter(first) && !isKanaLetter(inner) && !isKanaLetter(last);
}

int greekPosition(std::string_view greekCellOrder, unsigned char c) {
  std::size_t at = greekCellOrder.find(static_cast<char>(c));
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string_view kanaOrderEntry(int index) {
  return kKanaOrderList[static_cast<std::size_t>(index)];
}

}  // namespace kvt

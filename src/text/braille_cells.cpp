// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/braille_cells.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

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

// The NABCC cell of each dot pattern, and the pattern of each cell.
constexpr std::string_view kCellsByDots =
    " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";
static_assert(kCellsByDots.size() == 64);

constexpr std::array<std::uint8_t, 64> kDotsOfCell = [] {
  std::array<std::uint8_t, 64> dots{};
  for (std::size_t d = 0; d < kCellsByDots.size(); ++d) {
    dots[static_cast<std::size_t>(kCellsByDots[d] - 0x20)] = static_cast<std::uint8_t>(d);
  }
  return dots;
}();

}  // namespace

char cellFromDots(unsigned dots) { return kCellsByDots[dots]; }

unsigned dotsOfCell(unsigned char cell) { return kDotsOfCell[cell - 0x20u]; }

unsigned char kanaCell(int number) { return kKanaCellTable[static_cast<std::size_t>(number - 1)]; }

bool isKanaLetter(unsigned char b) { return kKanaLetters[b]; }

bool isRuleRun(unsigned char first, unsigned char inner, unsigned char last) {
  return !isKanaLetter(first) && !isKanaLetter(inner) && !isKanaLetter(last);
}

}  // namespace kvt

// SPDX-License-Identifier: GPL-3.0-or-later
// The two character classes of the batch-input document's attribute records:
// marked (full-width symbols, hiragana, the space marker) and unmarked
// (everything else).
#ifndef KVT_OUTPUT_CHARACTER_CLASS_H_
#define KVT_OUTPUT_CHARACTER_CLASS_H_

namespace kvt {

// Values of a character class and of AttributeRunList::lastClass().
inline constexpr int kNoClass = 0;
inline constexpr int kMarkedClass = +1;
inline constexpr int kUnmarkedClass = -1;

// Character class of the character with serial code `code`: +1 marked, -1 unmarked.
int characterClass(int code);

}  // namespace kvt

#endif  // KVT_OUTPUT_CHARACTER_CLASS_H_

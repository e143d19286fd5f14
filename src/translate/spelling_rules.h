// SPDX-License-Identifier: GPL-3.0-or-later
// The kana orthography rules: Braille writes kana as they sound, print as
// they are spelled.
#ifndef KVT_TRANSLATE_SPELLING_RULES_H_
#define KVT_TRANSLATE_SPELLING_RULES_H_

#include "text/sjis.h"
#include "translate/word_list.h"

namespace kvt {

// The orthography rules, in order, on half-width translator output: the words
// of the list are protected (written in full-width katakana), then the rules
// for the sokuon mark after a space, the long-vowel mark and the particles
// は and へ are applied.
void postProcessKana(SjisString& outputLine, const WordList& wordList);

}  // namespace kvt

#endif  // KVT_TRANSLATE_SPELLING_RULES_H_

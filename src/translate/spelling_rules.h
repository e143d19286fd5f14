// SPDX-License-Identifier: GPL-3.0-or-later
// The kana orthography rules: Braille writes kana as they sound, print as
// they are spelled.
#ifndef KVT_TRANSLATE_SPELLING_RULES_H_
#define KVT_TRANSLATE_SPELLING_RULES_H_

#include "text/sjis.h"
#include "translate/word_list.h"

namespace kvt {

// Which of the rules postProcessKana applies. Kanji-kana print leaves the
// long-vowel and particle rules out of the line, because the Braille reading
// of a loanword or a word ending in え is what the conversion must see; it
// applies them word by word itself (correctSpelling) to weigh both readings.
enum class SpellingRules { All, WordsAndSokuon };

// The orthography rules, in order, on half-width translator output: the words
// of the list are protected (written in full-width katakana), then the rules
// for the sokuon mark after a space, the long-vowel mark and the particles
// は and へ are applied (the last two with SpellingRules::All).
void postProcessKana(SjisString& outputLine, const WordList& wordList,
                     SpellingRules rules = SpellingRules::All);

// The long-vowel and particle rules alone, as postProcessKana applies them
// after the others. They replace single bytes by single bytes and look at no
// more than four characters around the one they change, so a word with the
// character before it and the one or two after it gets what the whole line
// would give it.
void correctSpelling(SjisString& halfKana);

}  // namespace kvt

#endif  // KVT_TRANSLATE_SPELLING_RULES_H_

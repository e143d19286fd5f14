// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/spelling_rules.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "translate/kana_convert.h"

namespace kvt {
namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

constexpr char kSmallTsu = '\xAF';        // ｯ
constexpr char kMiddleDot = '\xA5';       // ･
constexpr char kLongVowel = '\xB0';       // ｰ
constexpr char kKanaU = '\xB3';           // ｳ
constexpr char kKanaWa = '\xDC';          // ﾜ
constexpr char kKanaHa = '\xCA';          // ﾊ
constexpr char kKanaE = '\xB4';           // ｴ
constexpr char kKanaHe = '\xCD';          // ﾍ
constexpr char kKanaMa = '\xCF';          // ﾏ
constexpr char kIdeoComma = '\xA4';       // ､
constexpr char kVoicedMark = '\xDE';      // ﾞ
constexpr char kSemiVoicedMark = '\xDF';  // ﾟ

// Kana after which a long-vowel mark is read as ｳ: ｵｸｺｽｿﾂﾄﾉﾌﾎﾓﾕﾖﾛｭｮ.
constexpr std::string_view kLongVowelU =
    "\xB5\xB8\xBA\xBD\xBF\xC2\xC4\xC9\xCC\xCE\xD3\xD5\xD6\xDB\xAD\xAE";

// The particle patterns: ﾜ or ｴ before a space or ､, and ｴ before ﾉ or ﾊ and one of them.
constexpr std::string_view kWaSpace = "\xDC ";
constexpr std::string_view kWaComma = "\xDC\xA4";
constexpr std::string_view kESpace = "\xB4 ";
constexpr std::string_view kEComma = "\xB4\xA4";
constexpr std::string_view kParticlesAfterE[] = {"\xB4\xC9 ", "\xB4\xC9\xA4", "\xB4\xCA ",
                                                 "\xB4\xCA\xA4"};

// ` ﾃﾞﾝ` before ﾜ: the word でんわ, whose ﾜ is no particle.
constexpr std::string_view kDenBeforeWa = " \xC3\xDE\xDD";

// Whether the bytes of out + rest from byte `at` of out on begin with `word`.
bool matchesAcross(std::string_view out, std::string_view rest, std::size_t at,
                   std::string_view word) {
  for (std::size_t j = 0; j < word.size(); ++j) {
    const std::size_t k = at + j;
    char b;
    if (k < out.size()) {
      b = out[k];
    } else if (k - out.size() < rest.size()) {
      b = rest[k - out.size()];
    } else {
      return false;
    }
    if (b != word[j]) return false;
  }
  return true;
}

// Puts the full-width katakana of `word` in place of each occurrence. After a
// replacement at byte p the search goes on at byte p + |word| of the rewritten line,
// which normally lies inside the inserted word; the few bytes from there to the end of
// the inserted word are tried as well, so the result is that of searching again from
// that byte, while the rest of the line is scanned only once.
void protectWord(SjisString& line, std::string_view word) {
  if (word.empty()) return;  // an empty word would match everywhere without advancing
  const std::size_t first = line.find(word);
  if (first == kNotFound) return;
  const SjisString replacement = toFullKatakana(word);
  const SjisString original = std::move(line);

  // The result's size when the occurrences that a plain search finds are all that get
  // replaced (a replacement may form more, and then the string grows as usual).
  std::size_t size = original.size();
  if (replacement.size() > word.size()) {
    for (std::size_t at = first; at != kNotFound; at = original.find(word, at + word.size())) {
      size += replacement.size() - word.size();
    }
  }
  // The line as it now stands is out + rest; the next search starts at its byte resume.
  SjisString out;
  out.reserve(size);
  std::string_view rest = original;
  std::size_t match = first;
  for (;;) {
    if (match >= out.size()) {
      const std::size_t skip = match - out.size();
      out.append(rest.substr(0, skip));
      rest.remove_prefix(skip + word.size());
      out += replacement;
    } else if (match + word.size() <= out.size()) {
      const SjisString after = out.substr(match + word.size());
      out.resize(match);
      out += replacement;
      out += after;
    } else {
      rest.remove_prefix(match + word.size() - out.size());
      out.resize(match);
      out += replacement;
    }
    const std::size_t resume = match + word.size();

    match = kNotFound;
    for (std::size_t at = resume; at < out.size(); ++at) {
      if (matchesAcross(out, rest, at, word)) {
        match = at;
        break;
      }
    }
    if (match == kNotFound) {
      const std::size_t from = resume > out.size() ? resume - out.size() : 0;
      const std::size_t hit = from <= rest.size() ? rest.find(word, from) : kNotFound;
      if (hit == kNotFound) break;
      match = out.size() + hit;
    }
  }
  out.append(rest);
  line = std::move(out);
}

// A space followed by ｯ: that ｯ and every ｯ right after it become ･. Nothing written
// can form a new " ｯ", so one pass finds what repeated searches from the start would.
// The search goes from ｯ to ｯ, looking back for the space.
void markSokuonAfterSpace(SjisString& line) {
  for (std::size_t k = line.find(kSmallTsu); k != kNotFound; k = line.find(kSmallTsu, k + 1)) {
    if (k == 0 || line[k - 1] != ' ') continue;
    while (k < line.size() && line[k] == kSmallTsu) line[k++] = kMiddleDot;
  }
}

// A character met by a walk over a line (forEachStartingWith), with a look at
// the few characters before it. The rules below replace single bytes by single
// bytes that are no lead bytes, so the characters keep their places while a walk
// changes the line, and a change shows to the characters after it.
class Character {
 public:
  static constexpr long kLookBack = 4;

  Character(std::string_view line, std::size_t at, long number, const std::size_t* starts)
      : line_(line), at_(at), number_(number), starts_(starts) {}

  std::size_t at() const { return at_; }   // its first byte
  long number() const { return number_; }  // counted from 1

  // Whether the character k places before this one (1 <= k <= kLookBack) is the
  // single byte b; false when the line has fewer characters before it.
  bool isByteBefore(long k, char b) const {
    const int c = byteBefore(k);
    return c >= 0 && static_cast<char>(c) == b;
  }
  // That character's byte when it is a single byte, else -1.
  int byteBefore(long k) const {
    if (k >= number_) return -1;
    if (starts_ == nullptr)
      return static_cast<unsigned char>(line_[at_ - static_cast<std::size_t>(k)]);
    const std::size_t from = starts_[slot(number_ - k)];
    const std::size_t to = starts_[slot(number_ - k + 1)];
    return to - from == 1 ? static_cast<unsigned char>(line_[from]) : -1;
  }

  // Whether the bytes from this character on begin with `pattern`.
  bool startsWith(std::string_view pattern) const {
    return line_.substr(at_, pattern.size()) == pattern;
  }

  // The ring of the starts of the last characters of a walk, by character number.
  static constexpr std::size_t kRing = 8;
  static_assert(kRing > kLookBack);
  static std::size_t slot(long number) { return static_cast<std::size_t>(number) % kRing; }

 private:
  std::string_view line_;
  std::size_t at_;
  long number_;
  const std::size_t* starts_;  // null when every character is one byte
};

// Calls visit(c) for each character c from number firstChar on whose first byte is
// b, in order; visit may change single bytes of c and of the characters before it.
// Only the starts of the last few characters are kept. Where every character is one
// byte (the usual translator output), a byte search jumps from one to the next.
template <typename Visit>
void forEachStartingWith(std::string_view bytes, bool singleBytes, char b, long firstChar,
                         Visit visit) {
  if (singleBytes) {
    for (std::size_t at = bytes.find(b, static_cast<std::size_t>(firstChar - 1)); at != kNotFound;
         at = bytes.find(b, at + 1)) {
      visit(Character(bytes, at, static_cast<long>(at) + 1, nullptr));
    }
    return;
  }
  std::size_t starts[Character::kRing] = {};
  long number = 1;
  for (std::size_t at = 0; at < bytes.size(); at += charLengthAt(bytes, at), ++number) {
    starts[Character::slot(number)] = at;
    if (bytes[at] == b && number >= firstChar) visit(Character(bytes, at, number, starts));
  }
}

// ｰ after one of the kana of kLongVowelU (a voicing mark in between is skipped) is
// written ｳ. A mark already changed counts as ｳ for the next one.
void longVowelToU(SjisString& line, bool singleBytes) {
  forEachStartingWith(line, singleBytes, kLongVowel, 2, [&](const Character& c) {
    long before = 1;
    if (c.number() > 2 && (c.isByteBefore(1, kVoicedMark) || c.isByteBefore(1, kSemiVoicedMark))) {
      before = 2;
    }
    const int kana = c.byteBefore(before);
    if (kana >= 0 && kLongVowelU.find(static_cast<char>(kana)) != kNotFound) {
      line[c.at()] = kKanaU;
    }
  });
}

// Whether the four characters before c are " ﾃﾞﾝ", making its ﾜ part of でんわ.
bool afterDen(const Character& c) {
  if (c.number() <= 4) return false;
  for (long j = 0; j < 4; ++j) {
    if (!c.isByteBefore(4 - j, kDenBeforeWa[static_cast<std::size_t>(j)])) return false;
  }
  return true;
}

// Whether c begins a word: it is the first, or follows a space, ､ or ﾏ.
bool beginsWord(const Character& c) {
  if (c.number() <= 1) return true;
  return c.isByteBefore(1, ' ') || c.isByteBefore(1, kIdeoComma) || c.isByteBefore(1, kKanaMa);
}

}  // namespace

void postProcessKana(SjisString& outputLine, const WordList& wordList, SpellingRules rules) {
  for (const SjisString& word : wordList.words) protectWord(outputLine, word);
  markSokuonAfterSpace(outputLine);
  if (rules == SpellingRules::All) correctSpelling(outputLine);
}

void correctSpelling(SjisString& outputLine) {
  // Each rule below begins at ｰ, ﾜ or ｴ, and none writes one of them, so a rule
  // whose byte the line lacks now has nothing to do.
  auto has = [&](char b) { return outputLine.find(b) != kNotFound; };
  const bool hasLongVowel = has(kLongVowel);
  const bool hasWa = has(kKanaWa);
  const bool hasE = has(kKanaE);
  if (!hasLongVowel && !hasWa && !hasE) return;

  const bool singleBytes = countLeadBytes(outputLine) == 0;
  if (hasLongVowel) longVowelToU(outputLine, singleBytes);

  // The rules that begin at ﾜ, and those that begin at ｴ, are each applied in one walk,
  // where the document applies them one after the other to the whole line. That gives the
  // same: at a ﾜ or ｴ at most one pattern of its rules matches, and what a rule writes
  // (ﾊ for ﾜ, ﾍ for ｴ) changes no test of the rules of its walk, which look for a space,
  // ､, ﾉ, ﾊ, ﾏ or " ﾃﾞﾝ" next to the ﾜ or ｴ. The ﾊ that the ｴ rules look for may come
  // from the ﾜ walk, which is done first.
  if (hasWa) {
    forEachStartingWith(outputLine, singleBytes, kKanaWa, 2, [&](const Character& c) {
      // ﾜ before a space is the particle は, except in " ﾃﾞﾝﾜ " (でんわ); so is ﾜ before ､.
      if ((c.startsWith(kWaSpace) && !afterDen(c)) || c.startsWith(kWaComma)) {
        outputLine[c.at()] = kKanaHa;
      }
    });
  }
  if (hasE) {
    forEachStartingWith(outputLine, singleBytes, kKanaE, 1, [&](const Character& c) {
      // ｴ before a space or ､ is the particle へ; so is ｴ before the particles の and は,
      // unless it begins a word.
      bool particle = c.startsWith(kESpace) || c.startsWith(kEComma);
      for (std::string_view pattern : kParticlesAfterE) {
        if (!particle && c.startsWith(pattern)) particle = !beginsWord(c);
      }
      if (particle) outputLine[c.at()] = kKanaHe;
    });
  }
}

}  // namespace kvt

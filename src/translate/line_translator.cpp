#include "translate/line_translator.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "translate/braille_translator.h"
#include "translate/kana_convert.h"

namespace kvt {
namespace {

constexpr std::size_t kNotFound = std::string_view::npos;
constexpr std::string_view kFullWidthSpace = "\x81\x40";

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

  // The line as it now stands is out + rest; the next search starts at its byte resume.
  SjisString out;
  out.reserve(original.size() + original.size() / 2);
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

// The line's characters by byte offset; the rules below replace single bytes by single
// bytes, so the offsets stay valid through all of them. A line without lead bytes, the
// usual translator output, needs no table: character p is byte p.
class CharOffsets {
 public:
  explicit CharOffsets(std::string_view line)
      : singleBytes_(countLeadBytes(line) == 0), end_(line.size()) {
    if (singleBytes_) return;
    starts_.reserve(line.size());
    for (std::size_t at = 0; at < line.size(); at += charLengthAt(line, at)) starts_.push_back(at);
  }
  long count() const { return static_cast<long>(singleBytes_ ? end_ : starts_.size()); }
  std::size_t start(long p) const {
    return singleBytes_ ? static_cast<std::size_t>(p - 1)
                        : starts_[static_cast<std::size_t>(p - 1)];
  }
  std::size_t length(long p) const {
    if (singleBytes_) return 1;
    const std::size_t next = p < count() ? starts_[static_cast<std::size_t>(p)] : end_;
    return next - start(p);
  }

  // Calls visit(p) for each character p from number firstChar on whose first byte is
  // b, in order; visit may change bytes of character p and those before it. Where
  // character p is byte p, a byte search jumps from one to the next.
  template <typename Visit>
  void forEachStartingWith(std::string_view line, char b, long firstChar, Visit visit) const {
    if (singleBytes_) {
      for (std::size_t at = line.find(b, static_cast<std::size_t>(firstChar - 1)); at != kNotFound;
           at = line.find(b, at + 1)) {
        visit(static_cast<long>(at) + 1);
      }
      return;
    }
    for (long p = firstChar; p <= count(); ++p) {
      if (line[start(p)] == b) visit(p);
    }
  }

 private:
  bool singleBytes_;
  std::vector<std::size_t> starts_;
  std::size_t end_;
};

// Whether character p of line is the single byte b.
bool isByteChar(std::string_view line, const CharOffsets& chars, long p, char b) {
  return chars.length(p) == 1 && line[chars.start(p)] == b;
}

// Whether a pattern that is compared byte by byte begins at character p.
bool patternAt(std::string_view line, const CharOffsets& chars, long p, std::string_view pattern) {
  return line.substr(chars.start(p), pattern.size()) == pattern;
}

// ｰ after one of the kana of kLongVowelU (a voicing mark in between is skipped) is
// written ｳ. A mark already changed counts as ｳ for the next one.
void longVowelToU(SjisString& line, const CharOffsets& chars) {
  chars.forEachStartingWith(line, kLongVowel, 2, [&](long p) {
    long before = p - 1;
    if (p > 2 && (isByteChar(line, chars, before, kVoicedMark) ||
                  isByteChar(line, chars, before, kSemiVoicedMark))) {
      before = p - 2;
    }
    if (chars.length(before) == 1 && kLongVowelU.find(line[chars.start(before)]) != kNotFound) {
      line[chars.start(p)] = kKanaU;
    }
  });
}

// Whether the four characters before character p are " ﾃﾞﾝ", making its ﾜ part of でんわ.
bool afterDen(std::string_view line, const CharOffsets& chars, long p) {
  if (p <= 4) return false;
  for (long j = 0; j < 4; ++j) {
    if (!isByteChar(line, chars, p - 4 + j, kDenBeforeWa[static_cast<std::size_t>(j)])) {
      return false;
    }
  }
  return true;
}

// Whether character p begins a word: it is the first, or follows a space, ､ or ﾏ.
bool beginsWord(std::string_view line, const CharOffsets& chars, long p) {
  if (p <= 1) return true;
  return isByteChar(line, chars, p - 1, ' ') || isByteChar(line, chars, p - 1, kIdeoComma) ||
         isByteChar(line, chars, p - 1, kKanaMa);
}

}  // namespace

void postProcessKana(SjisString& outputLine, const WordList& wordList) {
  for (const SjisString& word : wordList.words) protectWord(outputLine, word);
  markSokuonAfterSpace(outputLine);
  // Each rule below begins at ｰ, ﾜ or ｴ, and none writes one of them, so a rule
  // whose byte the line lacks now has nothing to do.
  auto has = [&](char b) { return outputLine.find(b) != kNotFound; };
  const bool hasLongVowel = has(kLongVowel);
  const bool hasWa = has(kKanaWa);
  const bool hasE = has(kKanaE);
  if (!hasLongVowel && !hasWa && !hasE) return;

  const CharOffsets chars(outputLine);
  if (hasLongVowel) longVowelToU(outputLine, chars);

  // The rules that begin at ﾜ, and those that begin at ｴ, are each applied in one walk,
  // where the document applies them one after the other to the whole line. That gives the
  // same: at a ﾜ or ｴ at most one pattern of its rules matches, and what a rule writes
  // (ﾊ for ﾜ, ﾍ for ｴ) changes no test of the rules of its walk, which look for a space,
  // ､, ﾉ, ﾊ, ﾏ or " ﾃﾞﾝ" next to the ﾜ or ｴ. The ﾊ that the ｴ rules look for may come
  // from the ﾜ walk, which is done first.
  if (hasWa) {
    chars.forEachStartingWith(outputLine, kKanaWa, 2, [&](long p) {
      // ﾜ before a space is the particle は, except in " ﾃﾞﾝﾜ " (でんわ); so is ﾜ before ､.
      if ((patternAt(outputLine, chars, p, kWaSpace) && !afterDen(outputLine, chars, p)) ||
          patternAt(outputLine, chars, p, kWaComma)) {
        outputLine[chars.start(p)] = kKanaHa;
      }
    });
  }
  if (hasE) {
    chars.forEachStartingWith(outputLine, kKanaE, 1, [&](long p) {
      // ｴ before a space or ､ is the particle へ; so is ｴ before the particles の and は,
      // unless it begins a word.
      bool particle =
          patternAt(outputLine, chars, p, kESpace) || patternAt(outputLine, chars, p, kEComma);
      for (std::string_view pattern : kParticlesAfterE) {
        if (!particle && patternAt(outputLine, chars, p, pattern)) {
          particle = !beginsWord(outputLine, chars, p);
        }
      }
      if (particle) outputLine[chars.start(p)] = kKanaHe;
    });
  }
}

SjisString translateLine(std::string_view inputLine, std::int16_t& foreignQuoteCarry,
                         const ConversionSettings& settings, const WordList& wordList,
                         std::string_view greekCellOrder) {
  SjisString outputLine;
  LineTranslator(settings, wordList, greekCellOrder)
      .translate(inputLine, foreignQuoteCarry, outputLine);
  return outputLine;
}

void LineTranslator::translate(std::string_view inputLine, std::int16_t& foreignQuoteCarry,
                               SjisString& outputLine) {
  outputLine.clear();
  if (settings_.kanaInput) {
    kana_.assign(inputLine);
  } else {
    translateBrailleLine(inputLine, foreignQuoteCarry, greekCellOrder_, kana_);
  }
  if (kana_.empty()) return;
  if (!settings_.directConversion) {
    postProcessKana(kana_, wordList_);
    kana_.resize(trimRightView(kana_).size());
  }
  switch (settings_.outputMode) {
    case OutputMode::HalfKatakana:
      toHalfKatakana(kana_, outputLine);
      return;
    case OutputMode::HiraganaText:
      toFullHiragana(kana_, settings_.halfWidthMode, outputLine);
      return;
    case OutputMode::Ichitaro:
      break;
  }
  toFullHiragana(kana_, settings_.halfWidthMode, outputLine);
  // Every other full-width space of a run becomes a marker: after a marker at byte p the
  // search resumes at byte p + 4, and only character boundaries are candidates. The
  // marker has the full-width space's length, so it is written over it in place, through
  // a plain pointer (a store through the string's operator[] makes the compiler read its
  // size and pointer again).
  char* const bytes = outputLine.data();
  const std::size_t size = outputLine.size();
  std::size_t nextCandidate = 0;
  for (std::size_t at = 0; at < size;) {
    const bool wide = isLeadByte(static_cast<unsigned char>(bytes[at])) && at + 1 < size;
    if (wide && at >= nextCandidate && bytes[at] == kFullWidthSpace[0] &&
        bytes[at + 1] == kFullWidthSpace[1]) {
      bytes[at] = kSpaceMarker[0];
      bytes[at + 1] = kSpaceMarker[1];
      nextCandidate = at + 4;
    }
    at += wide ? 2 : 1;
  }
}

void applySpaceCut(SjisString& outputLine, OutputMode outputMode) {
  // The markers go, wherever they stand on a character boundary.
  SjisString kept;
  kept.reserve(outputLine.size());
  for (std::size_t at = 0; at < outputLine.size();) {
    const std::size_t len = charLengthAt(outputLine, at);
    if (outputLine.compare(at, len, kSpaceMarker) != 0) kept.append(outputLine, at, len);
    at += len;
  }
  outputLine = std::move(kept);

  bool countSpaces = false;
  switch (outputMode) {
    case OutputMode::HiraganaText:
    case OutputMode::HalfKatakana:
      countSpaces = true;
      break;
    case OutputMode::Ichitaro:
      break;
  }
  if (!countSpaces || outputLine.empty()) return;
  // Of a run of k spaces (half- or full-width) the 2nd, 4th ... stay: k div 2 of them.
  SjisString result;
  result.reserve(outputLine.size());
  long run = 0;
  for (std::size_t at = 0; at < outputLine.size();) {
    const std::size_t len = charLengthAt(outputLine, at);
    const std::string_view c = std::string_view(outputLine).substr(at, len);
    run = (c == " " || c == kFullWidthSpace) ? run + 1 : 0;
    if (run % 2 == 0) result += c;
    at += len;
  }
  outputLine = std::move(result);
}

}  // namespace kvt

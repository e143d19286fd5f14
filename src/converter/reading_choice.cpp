// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/reading_choice.h"

#include <algorithm>
#include <future>
#include <system_error>
#include <memory>
#include <mutex>
#include <vector>

#include "kanji/kana_kanji_engine.h"
#include "translate/kana_convert.h"
#include "translate/spelling_rules.h"

namespace kvt {

namespace {

constexpr std::string_view kLongMark = "\x81\x5B";     // ー
constexpr std::string_view kU = "\x82\xA4";            // う
constexpr std::string_view kE = "\x82\xA6";            // え
constexpr std::string_view kHe = "\x82\xD6";           // へ
constexpr std::string_view kTo = "\x82\xC6";           // と
constexpr std::string_view kRu = "\x82\xE9";           // る
constexpr std::string_view kO = "\x82\xA8";            // お
constexpr std::string_view kWa = "\x82\xED";           // わ
constexpr std::string_view kHa = "\x82\xCD";           // は
constexpr std::string_view kNai = "\x82\xC8\x82\xA2";  // ない

// The longest word looked up, in kana, and what a kana costs that no word
// covers (a word of the lexicon is rarely less likely than 10^-8).
constexpr std::size_t kLongestWord = 14;
constexpr double kUncovered = -8.0;
// How much likelier (log10) the other reading of a particle must be than the
// rules' one: the rules are right for most, and a lexicon of single words
// is a rough judge of a particle (としょかんへ, not としょか + 敢え).
constexpr double kParticleMargin = 0.5;
// And a word that takes the particle's え must be a common one, not a name
// or a rare word that happens to end so (中江, 取り柄).
constexpr double kCommonWord = -5.0;

// The lexicon's answers and decisions kept for a run, at most.
constexpr std::size_t kKept = 200000;

std::string_view charAt(std::string_view s, std::size_t i) { return s.substr(2 * i, 2); }
void setChar(SjisString& s, std::size_t i, std::string_view c) { s.replace(2 * i, 2, c); }

// The program's lexicon, and its loading ahead of need. At exit a load still
// going on is waited for before the lexicon goes.
struct LexiconLoad {
  std::once_flag loaded;
  std::unique_ptr<ReadingLexicon> lexicon;
  std::once_flag preloaded;
  std::future<void> preload;
  ~LexiconLoad() {
    if (preload.valid()) preload.wait();
  }
};

LexiconLoad& lexiconLoad() {
  static LexiconLoad load;
  return load;
}

const ReadingLexicon* sharedLexicon() {
  LexiconLoad& load = lexiconLoad();
  std::call_once(load.loaded, [&load] {
    try {
      load.lexicon = makeKkcLexicon();
    } catch (const KanaKanjiError&) {
      load.lexicon.reset();  // the rules' readings, then
    }
  });
  return load.lexicon.get();
}

}  // namespace

void preloadReadingLexicon() {
  LexiconLoad& load = lexiconLoad();
  std::call_once(load.preloaded, [&load] {
    try {
      load.preload = std::async(std::launch::async, [] { sharedLexicon(); });
    } catch (const std::system_error&) {
      // No thread to spare: the lexicon loads when first needed.
    }
  });
}

namespace {

char neighbourByte(Neighbour n) {
  switch (n) {
    case Neighbour::Space:
      return ' ';
    case Neighbour::Comma:
      return '\xA4';  // ､
    case Neighbour::Other:
      break;
  }
  return '*';
}

}  // namespace

SjisString correctedReading(std::string_view word, Neighbour before, Neighbour after) {
  SjisString half(1, neighbourByte(before));
  half += toHalfKatakana(word);
  half += neighbourByte(after);
  correctSpelling(half);
  SjisString corrected =
      toFullHiragana(std::string_view(half).substr(1, half.size() - 2), HalfWidthMode::None);
  // Every kana comes back as it went; should one not, the word stays as it is.
  return corrected.size() == word.size() ? corrected : SjisString(word);
}

ReadingChoice::ReadingChoice()
    : shared_(true),
      lexicon_(nullptr),
      encoder_(Utf8Encoder::Form{.hiraganaVu = true, .dropCarriageReturns = false}) {}

ReadingChoice::ReadingChoice(const ReadingLexicon& lexicon)
    : shared_(false),
      lexicon_(&lexicon),
      encoder_(Utf8Encoder::Form{.hiraganaVu = true, .dropCarriageReturns = false}) {}

const ReadingLexicon* ReadingChoice::lexicon() {
  if (shared_) {
    lexicon_ = sharedLexicon();
    shared_ = false;
  }
  return lexicon_;
}

const SjisString& ReadingChoice::choose(std::string_view word, std::string_view corrected) {
  SjisString key(word);
  key += '\0';
  key += corrected;
  if (const auto found = decisions_.find(key); found != decisions_.end()) return found->second;
  if (decisions_.size() >= kKept) decisions_.clear();
  return decisions_.emplace(std::move(key), decide(word, corrected)).first->second;
}

SjisString ReadingChoice::decide(std::string_view word, std::string_view corrected) {
  SjisString reading(corrected);
  // Both are full-width kana (the layout's words), character for character.
  if (word.size() != corrected.size() || word.size() % 2 != 0) return reading;
  const std::size_t n = word.size() / 2;

  // The long marks. One after お that follows another kana is the う of a
  // verb's volitional form (つかおう); a loanword has オー at its start.
  SjisString marksKept(corrected);
  bool marks = false;
  std::size_t lastKept = 0;  // 1 + the last ー that the rules keep, or 0
  std::size_t lastMark = 0;  // 1 + the last mark that the rules make う, or 0
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && charAt(corrected, i) == kLongMark) lastKept = i + 1;
    if (charAt(word, i) == kLongMark && charAt(corrected, i) == kU &&
        !(i >= 2 && charAt(word, i - 1) == kO)) {
      setChar(marksKept, i, kLongMark);
      marks = true;
      lastMark = i + 1;
    }
  }
  if (marks && lastKept > 0) {
    // A loanword. A mark after its last long mark may belong to a native
    // word of a compound (こんぴゅーたーじょう): the likelier reading decides,
    // but not for a mark before る, which no native word has (かーそーる).
    reading = marksKept;
    if (lastMark > lastKept && lexicon() != nullptr) {
      SjisString compound(marksKept);
      bool native = false;
      for (std::size_t i = lastKept; i < n; ++i) {
        if (charAt(marksKept, i) == kLongMark && charAt(corrected, i) == kU &&
            !(i + 1 < n && charAt(word, i + 1) == kRu)) {
          setChar(compound, i, kU);
          native = true;
        }
      }
      if (native && likelihood(compound) > likelihood(marksKept)) reading.swap(compound);
    }
  } else if (marks && lexicon() != nullptr && likelihood(marksKept) > likelihood(corrected)) {
    reading = marksKept;
  }

  // え or へ.
  std::vector<std::size_t> particles;
  for (std::size_t i = 0; i < n; ++i) {
    if (charAt(word, i) != kE) continue;
    const bool madeHe = charAt(corrected, i) == kHe;
    const bool beforeFinalTo =
        i + 2 == n && charAt(word, n - 1) == kTo && charAt(corrected, i) == kE;
    if (madeHe || beforeFinalTo) particles.push_back(i);
  }
  if (!particles.empty() && lexicon() != nullptr) {
    SjisString other(reading);
    for (const std::size_t i : particles) setChar(other, i, charAt(reading, i) == kE ? kHe : kE);
    const Cut theirs = cut(other);
    bool common = true;
    for (const std::size_t i : particles) {
      if (charAt(other, i) == kE && theirs.coveringWord[i] < kCommonWord) common = false;
    }
    if (common && theirs.likelihood > cut(reading).likelihood + kParticleMargin) {
      reading.swap(other);
    }
  }

  // わ before a final ない, which the rules leave: the particle of ではない.
  if (n >= 4 && charAt(word, n - 3) == kWa && word.substr(2 * (n - 2)) == kNai &&
      charAt(corrected, n - 3) == kWa && lexicon() != nullptr) {
    SjisString other(reading);
    setChar(other, n - 3, kHa);
    if (likelihood(other) > likelihood(reading) + kParticleMargin) reading.swap(other);
  }
  return reading;
}

double ReadingChoice::likelihood(std::string_view reading) { return cut(reading).likelihood; }

ReadingChoice::Cut ReadingChoice::cut(std::string_view reading) {
  // The UTF-8 of each kana, and where each starts.
  std::string utf8;
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < reading.size(); at += charLengthAt(reading, at)) {
    starts.push_back(utf8.size());
    encoder_.append(reading.substr(at, charLengthAt(reading, at)), utf8);
  }
  const std::size_t n = starts.size();
  starts.push_back(utf8.size());
  // best[j]: the likeliest cut of the first j kana, whose last word starts
  // at from[j] and has the log10 probability word[j].
  std::vector<double> best(n + 1, -1e300);
  std::vector<std::size_t> from(n + 1, 0);
  std::vector<double> word(n + 1, kUncovered);
  best[0] = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (best[i] + kUncovered > best[i + 1]) {
      best[i + 1] = best[i] + kUncovered;
      from[i + 1] = i;
      word[i + 1] = kUncovered;
    }
    for (std::size_t j = i + 1; j <= std::min(n, i + kLongestWord); ++j) {
      const std::optional<double> p = lookUp(utf8.substr(starts[i], starts[j] - starts[i]));
      if (p && best[i] + *p > best[j]) {
        best[j] = best[i] + *p;
        from[j] = i;
        word[j] = *p;
      }
    }
  }
  Cut result{best[n], std::vector<double>(n, kUncovered)};
  for (std::size_t j = n; j > 0; j = from[j]) {
    for (std::size_t k = from[j]; k < j; ++k) result.coveringWord[k] = word[j];
  }
  return result;
}

std::optional<double> ReadingChoice::lookUp(const std::string& utf8) {
  if (const auto found = words_.find(utf8); found != words_.end()) return found->second;
  if (words_.size() >= kKept) words_.clear();
  const std::optional<double> p = lexicon_->likeliestWord(utf8);
  words_.emplace(utf8, p);
  return p;
}

}  // namespace kvt

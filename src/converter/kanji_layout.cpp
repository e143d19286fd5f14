// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/kanji_layout.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kvt {

namespace {

constexpr std::string_view kFullWidthSpace = "\x81\x40";

enum class CharClass { Space, Latin, Kana, Other };

// A character's code: a byte, or lead << 8 | trail.
int codeAt(std::string_view s, std::size_t at, std::size_t length) {
  if (length == 1) return static_cast<unsigned char>(s[at]);
  return static_cast<unsigned char>(s[at]) << 8 | static_cast<unsigned char>(s[at + 1]);
}

// Hiragana, and ヴ, which stands for ゔ in hiragana text.
bool isHiragana(int code) { return (code >= 0x829F && code <= 0x82F1) || code == 0x8394; }
bool isSentenceEnd(int code) { return code == 0x8142 || code == 0x8148 || code == 0x8149; }
constexpr int kLongVowel = 0x815B;     // ー
constexpr int kComma = 0x8141;         // 、

// The ASCII of a Latin letter or digit, full-width or not; 0 for any other.
char latinOf(int code) {
  if (code < 0x80) {
    const char c = static_cast<char>(code);
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return alnum ? c : 0;
  }
  if (code >= 0x824F && code <= 0x8258) return static_cast<char>('0' + code - 0x824F);
  if (code >= 0x8260 && code <= 0x8279) return static_cast<char>('A' + code - 0x8260);
  if (code >= 0x8281 && code <= 0x829A) return static_cast<char>('a' + code - 0x8281);
  return 0;
}

bool isSpace(int code) { return code == ' ' || code == '\t' || code == 0x8140; }

// Punctuation and symbols, which end a word as spaces do (ー is part of one).
bool isPunctuation(int code) {
  if (code < 0x80) return latinOf(code) == 0;
  return code >= 0x8141 && code <= 0x81FC && code != kLongVowel;
}

// Whether a word might read otherwise by the spelling rules: it has ー, え or わ.
bool mayChange(std::string_view word) {
  for (std::size_t at = 0; at + 1 < word.size(); at += 2) {
    const int code = codeAt(word, at, 2);
    if (code == kLongVowel || code == 0x82A6 || code == 0x82ED) return true;
  }
  return false;
}

}  // namespace

KanjiLayout::KanjiLayout(EngineFor engineFor, Report report, const UserDictionary* dictionary)
    : engineFor_(std::move(engineFor)),
      report_(std::move(report)),
      dictionary_(dictionary),
      encoder_(Utf8Encoder::Form{.hiraganaVu = true, .dropCarriageReturns = false}) {}

void KanjiLayout::layOut(SjisString& line, bool paragraph) {
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t length = charLengthAt(line, at);
    if (!isSpace(codeAt(line, at, length))) break;
    at += length;
  }
  if (at == line.size()) {
    line.clear();
    return;
  }
  chooseReadings(line, at);
  const std::string_view text = line;
  std::size_t nextWritten = 0;
  SjisString out(paragraph ? kFullWidthSpace : text.substr(0, at));
  out.reserve(text.size() * 2);

  std::vector<Piece> pieces;  // the sentence so far
  std::size_t kana = 0;  // of the sentence
  const auto finishSentence = [&] {
    if (!pieces.empty()) {
      convertSentence(pieces, out);
    }
    pieces.clear();
    kana = 0;
  };
  const auto add = [&](bool isKana, std::string_view bytes) {
    if (pieces.empty() || pieces.back().kana != isKana) pieces.push_back({isKana, {}});
    pieces.back().text += bytes;
  };

  bool spaceBefore = false;
  bool latinBefore = false;  // the last character written was a Latin letter or digit
  bool kanaBefore = false;   // the last character written went to the engine
  while (at < text.size()) {
    const std::size_t length = charLengthAt(text, at);
    const int code = codeAt(text, at, length);
    if (isSpace(code)) {
      spaceBefore = true;
      at += length;
      continue;
    }
    if (spaceBefore && kana > 0) {
      // A word boundary: a sentence that would grow too long ends here.
      std::size_t next = 0;
      for (std::size_t i = at; i < text.size();) {
        const std::size_t l = charLengthAt(text, i);
        const int c = codeAt(text, i, l);
        if (isSpace(c)) break;
        if (isHiragana(c)) ++next;
        i += l;
      }
      if (kana + next > kMaxSentenceKana) {
        finishSentence();
        kanaBefore = false;
      }
    }
    if (nextWritten < written_.size() && written_[nextWritten].begin == at) {
      add(false, *written_[nextWritten].print);
      latinBefore = false;
      kanaBefore = false;
      spaceBefore = false;
      at = written_[nextWritten++].end;
      continue;
    }
    if (const char latin = latinOf(code); latin != 0) {
      if (spaceBefore && latinBefore) add(false, " ");
      add(false, std::string_view(&latin, 1));
      latinBefore = true;
      kanaBefore = false;
    } else if (isHiragana(code) || code == kComma || (code == kLongVowel && kanaBefore)) {
      if (isHiragana(code) && kana >= kMaxSentenceKana) {
        finishSentence();  // a word longer than a sentence may be
      }
      add(true, text.substr(at, length));
      if (isHiragana(code)) ++kana;
      latinBefore = false;
      kanaBefore = true;
    } else {
      add(false, text.substr(at, length));
      latinBefore = false;
      kanaBefore = false;
      if (isSentenceEnd(code)) finishSentence();
    }
    spaceBefore = false;
    at += length;
  }
  finishSentence();
  line.swap(out);
}

void KanjiLayout::chooseReadings(SjisString& text, std::size_t from) {
  written_.clear();
  const bool dictionary = dictionary_ != nullptr && !dictionary_->empty();
  // What stands at byte `at`, next to a word.
  const auto neighbourAt = [&](std::size_t at) {
    if (at >= text.size()) return Neighbour::Space;
    const int code = codeAt(text, at, charLengthAt(text, at));
    if (isSpace(code)) return Neighbour::Space;
    return code == kComma ? Neighbour::Comma : Neighbour::Other;
  };
  const auto edgeAt = [&](std::size_t at) {
    return at >= text.size() || isSpace(codeAt(text, at, charLengthAt(text, at))) ||
           isPunctuation(codeAt(text, at, charLengthAt(text, at)));
  };
  std::size_t at = from;
  std::size_t before = from;  // the start of the character before `at`, when at > from
  while (at < text.size()) {
    if (!isHiragana(codeAt(text, at, charLengthAt(text, at)))) {
      before = at;
      at += charLengthAt(text, at);
      continue;
    }
    // A word: hiragana, and ー after them.
    std::size_t end = at;
    while (end < text.size()) {
      const std::size_t length = charLengthAt(text, end);
      const int code = codeAt(text, end, length);
      if (!isHiragana(code) && code != kLongVowel) break;
      end += length;
    }
    const std::string_view word = std::string_view(text).substr(at, end - at);
    const Neighbour left = at == from ? Neighbour::Space : neighbourAt(before);
    const bool changes = choosing_ && mayChange(word);
    const SjisString corrected =
        changes ? correctedReading(word, left, neighbourAt(end)) : SjisString();
    const bool whole = (at == from || edgeAt(before)) && edgeAt(end);
    const SjisString* print = nullptr;
    if (dictionary && whole) {
      print = dictionary_->find(word);
      if (print == nullptr && changes) print = dictionary_->find(corrected);
    }
    if (print != nullptr) {
      written_.push_back({at, end, print});
    } else if (changes) {
      text.replace(at, end - at, readings_.choose(word, corrected));
    }
    before = end - 2;  // ends with a kana or ー
    at = end;
  }
}

// A sentence's kana pieces go to the engine in one input, each standing apart
// from the next by a space.
void KanjiLayout::convertSentence(const std::vector<Piece>& pieces, SjisString& out) {
  std::string input;
  std::size_t kanaPieces = 0;
  for (const Piece& piece : pieces) {
    if (!piece.kana) continue;
    if (kanaPieces++ > 0) input += ' ';
    encoder_.append(piece.text, input);
  }
  const auto writeKana = [&] {
    for (const Piece& piece : pieces) out += piece.text;
  };
  if (kanaPieces == 0) {
    writeKana();
    return;
  }
  std::string print;
  KanaKanjiEngine* engine = engineFor_(nullptr);
  for (;;) {
    if (engine == nullptr) {
      writeKana();
      return;
    }
    try {
      print = engine->convert(input);
      break;
    } catch (const KanaKanjiError& e) {
      KanaKanjiEngine* next = engineFor_(&e);
      if (next == nullptr || next == engine) {
        report_(Trouble::EngineFailed, e.reason(), engine->name());
        writeKana();
        return;
      }
      engine = next;
    }
  }
  // The print of each kana piece, in order.
  std::vector<SjisString> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t space = print.find(' ', start);
    const std::string_view part = std::string_view(print).substr(
        start, space == std::string::npos ? std::string::npos : space - start);
    SjisString sjis;
    std::size_t where = 0;
    if (decoder_.decode(part, sjis, where) != Utf8Decoder::Problem::None) {
      char32_t c = 0;
      const std::size_t length = std::max<std::size_t>(1, utf8SequenceAt(part, where, c));
      report_(Trouble::NotInShiftJis, part.substr(where, length), engine->name());
      writeKana();
      return;
    }
    parts.push_back(std::move(sjis));
    if (space == std::string::npos) break;
    start = space + 1;
  }
  if (parts.size() != kanaPieces) {
    report_(Trouble::EngineFailed, "the print does not keep the parts of the sentence apart",
            engine->name());
    writeKana();
    return;
  }
  std::size_t next = 0;
  for (const Piece& piece : pieces) out += piece.kana ? parts[next++] : piece.text;
}

}  // namespace kvt

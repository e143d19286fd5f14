// SPDX-License-Identifier: GPL-3.0-or-later
// The layout of kanji-kana print with engines that misbehave in every way an
// engine can: the identity, one that fails, one whose print holds a character
// that Shift-JIS has not, one that loses the spaces between the parts, one
// that answers with something longer. Checks that nothing of the text is lost:
// with the identity engine, or one whose print is refused, the layout's
// output holds the input's characters in order, only white space changed and
// full-width Latin letters and digits made ASCII.
//
// Input: a settings byte (bits 0-2 the engine, bit 3 a paragraph), then bytes
// that each choose one character of a palette of what translated lines hold.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "converter/kanji_layout.h"
#include "converter/user_dictionary.h"
#include "fuzz_check.h"
#include "kanji/kana_kanji_engine.h"
#include "text/sjis.h"

namespace {

// Hiragana, the long mark, punctuation, spaces, Latin and digits both widths,
// katakana, a kanji, ヴ.
constexpr std::string_view kPalette[] = {
    "\x82\xA0", "\x82\xA2", "\x82\xA4", "\x82\xA9", "\x82\xAA", "\x82\xB5", "\x82\xC1",
    "\x82\xC6", "\x82\xCD", "\x82\xD6", "\x82\xF0", "\x82\xF1", "\x81\x5B", "\x81\x41",
    "\x81\x42", "\x81\x48", "\x81\x49", "\x81\x40", " ",        "A",        "z",
    "7",        "\x82\x60", "\x82\x81", "\x82\x54", "\x83\x41", "\x83\x8B", "\x8E\x9A",
    "\x83\x94", "\x81\x75", "\x81\x76", "(",        ".",        "\x82\xA6", "\x82\xED",
};

enum class Mode { Identity, Fails, NotShiftJis, LosesSpaces, Longer };

class FakeEngine final : public kvt::KanaKanjiEngine {
 public:
  explicit FakeEngine(Mode mode) : mode_(mode) {}
  std::string_view name() const override { return "fake"; }
  std::string convert(std::string_view hiragana) override {
    switch (mode_) {
      case Mode::Identity:
        return std::string(hiragana);
      case Mode::Fails:
        throw kvt::KanaKanjiError("fake", "failed");
      case Mode::NotShiftJis:
        return std::string(hiragana) + "\xF0\xA0\xAE\x9F";  // 𠮟
      case Mode::LosesSpaces: {
        std::string print;
        for (char c : hiragana) {
          if (c != ' ') print += c;
        }
        return print;
      }
      case Mode::Longer:
        return std::string(hiragana) + std::string(hiragana);
    }
    return {};
  }

 private:
  Mode mode_;
};

// The characters of `s` without white space, full-width Latin letters and
// digits as ASCII.
std::string essence(std::string_view s) {
  std::string out;
  for (std::size_t at = 0; at < s.size();) {
    const std::size_t length = kvt::charLengthAt(s, at);
    const std::string_view c = s.substr(at, length);
    at += length;
    if (c == " " || c == "\t" || c == "\x81\x40") continue;
    // The readings that the layout may choose between count as one.
    if (c == "\x81\x5B") {
      out += "\x82\xA4";  // ー as う
      continue;
    }
    if (c == "\x82\xD6") {
      out += "\x82\xA6";  // へ as え
      continue;
    }
    if (c == "\x82\xED") {
      out += "\x82\xCD";  // わ as は
      continue;
    }
    if (length == 2) {
      const int code = static_cast<unsigned char>(c[0]) << 8 | static_cast<unsigned char>(c[1]);
      if (code >= 0x824F && code <= 0x8258) {
        out += static_cast<char>('0' + code - 0x824F);
        continue;
      }
      if (code >= 0x8260 && code <= 0x8279) {
        out += static_cast<char>('A' + code - 0x8260);
        continue;
      }
      if (code >= 0x8281 && code <= 0x829A) {
        out += static_cast<char>('a' + code - 0x8281);
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Mode mode = static_cast<Mode>((data[0] & 7) % 5);
  const bool paragraph = (data[0] & 8) != 0;
  const bool choosing = (data[0] & 16) == 0;
  const bool withDictionary = (data[0] & 32) != 0;
  std::string line;
  for (std::size_t i = 1; i < size; ++i) {
    line += kPalette[data[i] % std::size(kPalette)];
  }
  const std::string input = line;

  FakeEngine engine(mode);
  int reports = 0;
  kvt::KanjiLayout layout(
      [&engine](const kvt::KanaKanjiError* failed) -> kvt::KanaKanjiEngine* {
        return failed == nullptr ? &engine : nullptr;
      },
      [&reports](kvt::KanjiLayout::Trouble, std::string_view, std::string_view engineName) {
        CHECK(engineName == "fake");
        ++reports;
      });
  layout.setReadingChoice(choosing);
  kvt::UserDictionary dictionary;
  if (withDictionary) {
    dictionary.add("\x82\xA0\x82\xA2", "\x88\xA4");        // あい: 愛
    dictionary.add("\x82\xA9\x81\x5B", "\x83\x4A\x81\x5B");  // かー: カー
    layout.setUserDictionary(&dictionary);
  }
  layout.layOut(line, paragraph);

  CHECK(kvt::isCharStart(line, line.size()) || line.empty());
  if (!withDictionary && (mode == Mode::Identity || mode == Mode::Fails ||
                          mode == Mode::NotShiftJis || mode == Mode::LosesSpaces)) {
    CHECK(essence(line) == essence(input));
  }
  if (mode == Mode::Identity) CHECK(reports == 0 || input.find("\x83\x94") != std::string::npos);
  // A paragraph starts with one full-width space, unless it is empty.
  if (paragraph && !line.empty()) CHECK(line.starts_with("\x81\x40"));
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The Mozc engine: Mozc's conversion server, driven through its Emacs helper
// program (mozc_emacs_helper, Debian package emacs-mozc-bin), which speaks
// one S-expression a line over its standard input and output. Each engine
// runs a helper and a server of its own under a private, empty home, so that
// no user's history, dictionary or settings take part, nothing is written in
// the user's home, and the output is the same on every machine.
#ifndef KVT_KANJI_MOZC_ENGINE_H_
#define KVT_KANJI_MOZC_ENGINE_H_

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kanji/kana_kanji_engine.h"

namespace kvt {

struct MozcOptions {
  // The helper program, looked up on PATH unless it names a path.
  std::string helper = "mozc_emacs_helper";
  // How long the helper may take to answer one request.
  std::chrono::milliseconds answerTime{5000};
};

// Starts the helper and its server with a private home made (mode 0700) in
// `privateDirectory`, which must exist, and checks that a conversion works.
// Everything it started and made is stopped and removed when the engine is
// destroyed, or when starting fails. Throws KanaKanjiError when the helper is
// not installed, when running as root (the server does not run as root),
// or when the server fails or does not answer in time.
std::unique_ptr<KanaKanjiEngine> makeMozcEngine(const std::string& privateDirectory,
                                                const MozcOptions& options = {});

namespace mozc {

// What the helper's answers are made of, as far as the engine reads them: a
// list, an atom (a symbol, a number or the dot of a pair) or a string.
struct Expression {
  enum class Kind { List, Atom, String };
  Kind kind = Kind::List;
  std::string text;  // an atom's name, a string's (unescaped) contents
  std::vector<Expression> items;

  // In a list of pairs and lists headed by a symbol, such as
  // ((id . 1)(preedit . (...))(segment (...) (...))), the first item headed
  // by `key`; nullptr when there is none.
  const Expression* find(std::string_view key) const;
  // The value of a pair (key . value); nullptr when this is not a pair.
  const Expression* value() const;
};

// Parses one line of the helper's output into `out`; false when the line is
// not one whole expression.
bool parse(std::string_view line, Expression& out);

// The print in an answer to the conversion key: the values of the segments of
// the answer's preedit, joined. Empty when the answer has no preedit.
std::string preeditOf(const Expression& answer);

// The request string for `text`: quoted, with the backslash and the double
// quote escaped, as the helper reads strings.
std::string quote(std::string_view text);

}  // namespace mozc

}  // namespace kvt

#endif  // KVT_KANJI_MOZC_ENGINE_H_

#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes sentences.tsv, the kana-kanji bench's set of sentences: print taken
from the Japanese Debian Reference (Debian package debian-reference-ja), their
standard kana reading, the same reading spelled as Braille spells it, and that
Braille as NABCC. The readings are MeCab's (mecab, mecab-ipadic-utf8), then
corrected by the rules below; the file holds the result, so the bench itself
needs neither the package nor MeCab.

    python3 bench/kanji/setup.py [KVT]   # KVT: a built kvt, to check the Braille

Run `bash scripts/ensure-deps.sh kanji-bench` first (as root it installs MeCab
and debian-reference-ja).
"""
import html
import os
import re
import subprocess
import sys

import braille_writer

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = ["/usr/share/debian-reference/ch01.ja.html",
           "/usr/share/debian-reference/ch02.ja.html",
           "/usr/share/debian-reference/ch09.ja.html"]
SENTENCE = re.compile(r"[ぁ-んァ-ヶー一-龯々、]+。")
O_ROW = set("おこごそぞとどのほぼぽもよょろをオコゴソゾトドノホボポモヨョロヲ")
U_ROW = set("うくぐすずつづぬふぶぷむゆゅるウクグスズツヅヌフブプムユュル")
# Parts of speech that join the word before them in Braille, and those that
# join the word after them.
JOINS_BEFORE = ("助詞", "助動詞", "記号")
JOINS_BEFORE_DETAIL = ("接尾",)
JOINS_AFTER = ("接頭詞",)


def hiragana(text):
    return "".join(chr(ord(c) - 0x60) if "ァ" <= c <= "ヶ" else c for c in text)


def sentences():
    """Plain sentences of the documents' paragraphs, in order, each once: only
    kana, kanji and 、, ending in 。, 14 to 45 characters, with a kanji."""
    seen = set()
    for path in SOURCES:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for paragraph in re.findall(r"<p[^>]*>(.*?)</p>", text, flags=re.S):
            paragraph = re.sub(r"\s+", "", html.unescape(re.sub(r"<[^>]+>", "", paragraph)))
            for s in re.findall(r"[^。]*。", paragraph):
                if SENTENCE.fullmatch(s) and 14 <= len(s) <= 45 and re.search(r"[一-龯]", s) \
                        and s not in seen:
                    seen.add(s)
                    yield s


def morphemes(sentence):
    out = subprocess.run(["mecab"], input=sentence + "\n", capture_output=True, text=True,
                         check=True).stdout
    result = []
    for line in out.splitlines():
        if line == "EOS":
            break
        surface, features = line.split("\t")
        f = features.split(",")
        reading = f[7] if len(f) > 7 and f[7] != "*" else None
        pronunciation = f[8] if len(f) > 8 and f[8] != "*" else None
        if reading is None:
            if not re.fullmatch(r"[ぁ-んァ-ヶー、。]+", surface):
                return None  # a word without a reading
            reading = pronunciation = surface
        result.append((surface, f[0], f[1], reading, pronunciation))
    return result


def braille_word(surface, pos, reading, pronunciation, previous):
    """A morpheme's reading as Braille spells it."""
    if pos == "助詞" and surface in ("は", "へ"):
        return {"は": "ワ", "へ": "エ"}[surface]
    # う read as a long vowel after an う- or お-row syllable: where MeCab's
    # pronunciation has ー for it (東京 トウキョウ, トーキョー), and the
    # auxiliary う after such a syllable (でしょ+う, 行こ+う). お stays:
    # 大きい オオキイ, 通り トオリ.
    chars = list(reading)
    if pronunciation and len(pronunciation) == len(reading):
        for i, c in enumerate(chars):
            if c == "ウ" and pronunciation[i] == "ー" and i > 0 and \
                    (chars[i - 1] in O_ROW or chars[i - 1] in U_ROW):
                chars[i] = "ー"
    if pos == "助動詞" and reading == "ウ" and previous and \
            (previous[-1] in O_ROW or previous[-1] in U_ROW):
        chars = ["ー"]
    return "".join(chars)


def braille_reading(words):
    out = []
    previous = ""
    join_next = True
    for surface, pos, detail, reading, pronunciation in words:
        written = braille_word(surface, pos, reading, pronunciation, previous)
        joins = join_next or pos in JOINS_BEFORE or detail in JOINS_BEFORE_DETAIL
        out.append(written if joins else " " + written)
        join_next = pos in JOINS_AFTER
        previous = written
    return hiragana("".join(out)).replace("、 ", "、").strip()


def main():
    kvt = sys.argv[1] if len(sys.argv) > 1 else None
    rows = []
    for s in sentences():
        words = morphemes(s)
        if words is None:
            continue
        standard = hiragana("".join(w[3] for w in words))
        spelled = braille_reading(words)
        try:
            cells = braille_writer.braille(spelled)
        except ValueError as e:
            print("skipped:", s, e, file=sys.stderr)
            continue
        rows.append((s, standard, spelled, cells))
    if kvt:
        # kvt without spelling corrections must read the Braille back as written.
        nabcc = "".join(r[3] + "\r\n" for r in rows).encode("ascii")
        back = subprocess.run([kvt, "-T", "-D", "-N", "-", "-"], input=nabcc,
                              capture_output=True, check=True).stdout.decode("cp932")
        back = [re.sub(r"[ \u3000]+", " ", line).strip() for line in back.splitlines()]
        bad = [(r[2], b) for r, b in zip(rows, back) if r[2] != b]
        for want, got in bad:
            print("Braille reads back differently:", want, "|", got, file=sys.stderr)
        if bad or len(back) != len(rows):
            sys.exit(1)
    with open(os.path.join(HERE, "sentences.tsv"), "w", encoding="utf-8") as f:
        f.write("# print\tstandard kana\tBraille kana\tNABCC\n")
        for r in rows:
            f.write("\t".join(r) + "\n")
    print(len(rows), "sentences", file=sys.stderr)


if __name__ == "__main__":
    main()

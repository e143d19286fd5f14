#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes kana in NABCC Braille with kvt's own tables, read from its sources:
the kana of each cell (src/text/braille_cells.cpp) and the contracted sounds
behind each prefix cell (src/translate/braille_translator.cpp), inverted.

braille(text) takes a line already spelled as Braille spells it (phonetic わ/え
particles, ー for long vowels, word spaces) in hiragana or katakana, with 、 and
。, and returns its cells. Kana that the tables cannot write raise ValueError.
"""
import os
import re
import unicodedata

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def _source(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()


def _literal(text):
    """The bytes of adjacent C++ string literals (with \\x escapes)."""
    out = bytearray()
    for body in re.findall(r'"((?:[^"\\]|\\.)*)"', text):
        i = 0
        while i < len(body):
            if body[i] == "\\" and body[i + 1] == "x":
                m = re.match(r"[0-9A-Fa-f]{1,2}", body[i + 2:])
                out.append(int(m.group(0), 16))
                i += 2 + len(m.group(0))
            elif body[i] == "\\":
                out.append(ord(body[i + 1]))
                i += 2
            else:
                out.append(ord(body[i]))
                i += 1
    return bytes(out)


def _kana(sjis_bytes):
    """Half-width katakana bytes as full-width hiragana."""
    kata = unicodedata.normalize("NFKC", sjis_bytes.decode("cp932"))
    return "".join(chr(ord(c) - 0x60) if "ァ" <= c <= "ヶ" else c for c in kata)


def _tables():
    cells = _source("src/text/braille_cells.cpp")
    block = re.search(r"kKanaCellTable = \{(.*?)\};", cells, re.S).group(1)
    table = [int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]{2})", block)]
    assert len(table) == 64
    write = {}
    for number, value in enumerate(table, start=1):
        if value >= 0xA6:
            write[_kana(bytes([value]))] = chr(number + 0x1F)
    plain = dict(write)
    # Voiced and semi-voiced kana: the prefix cell, then the plain kana's cell.
    translator = _source("src/translate/braille_translator.cpp")
    prefixes = _literal(re.search(r'kPrefixCellList = ("(?:[^"\\]|\\.)*")', translator).group(1)).decode()
    voiced, semi_voiced = prefixes[0], prefixes[1]
    for kana, cell in plain.items():
        for mark, prefix in (("\u3099", voiced), ("\u309A", semi_voiced)):
            composed = unicodedata.normalize("NFC", kana + mark)
            if len(composed) == 1 and composed not in write:
                write[composed] = prefix + cell
    # Contracted sounds: the prefix cells Contracted .. VoicedSpecialContracted,
    # in the order of their lists.
    body = re.search(r"kContractedSounds\[\] = \{(.*?)\n\};", translator, re.S).group(1)
    body = re.sub(r"//[^\n]*", "", body)
    entries = re.findall(r"\{(.*?)\}", body, re.S)
    marks = {"0": "", "kVoicedMark": "\xDE", "kSemiVoicedMark": "\xDF"}
    for prefix, entry in zip(prefixes[2:8], entries):
        parts = re.split(r",(?=(?:[^\"]*\"[^\"]*\")*[^\"]*$)", entry)
        kana = _literal(parts[0])
        pairs = _literal(parts[1])
        mark = marks[parts[2].strip()].encode("latin-1")
        marked = int(parts[3])
        for j, k in enumerate(kana):
            pair = pairs[2 * j:2 * j + 2]
            sound = pair[:1] + (mark if j < marked else b"") + pair[1:]
            sound = _kana(sound)
            cell = write.get(_kana(bytes([k])))
            if cell is not None and sound not in write:
                write[sound] = prefix + cell
    # The full stop is the cell that also prefixes voiced special sounds; the
    # comma the foreign-letter sign before a space.
    write["。"] = prefixes[6]
    write["、"] = prefixes[9]
    return write


_WRITE = _tables()


def braille(text):
    hiragana = "".join(chr(ord(c) - 0x60) if "ァ" <= c <= "ヶ" else c for c in text)
    cells = []
    i = 0
    while i < len(hiragana):
        c = hiragana[i]
        if c in " \u3000":
            cells.append(" ")
            i += 1
            continue
        two = hiragana[i:i + 2]
        if len(two) == 2 and two in _WRITE:
            cells.append(_WRITE[two])
            i += 2
        elif c in _WRITE:
            cells.append(_WRITE[c])
            # A comma is followed by a space, a full stop by two.
            if c == "、":
                cells.append(" ")
            elif c == "。":
                cells.append("  ")
            i += 1
        else:
            raise ValueError("no Braille for %r in %r" % (c, text))
    line = "".join(cells)
    line = re.sub(r"(?<=; ) +|(?<=4  ) +", "", line)
    return line.rstrip(" ")


if __name__ == "__main__":
    import sys
    for line in sys.stdin:
        print(braille(line.rstrip("\n")))

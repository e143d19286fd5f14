#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the committed seed corpus of the fuzz targets: fuzz/corpus/<target>/.

Each seed is a small input in the target's own layout (see the comment at the
top of each *_fuzz.cpp) that reaches one path of the program; libFuzzer grows
the working corpus from them. Run it again after changing a layout.
"""
import hashlib
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent / "corpus"

# A few realistic NABCC lines: kana with prefixes, numbers, Latin, symbols.
BRAILLE = [
    b"R3F; JO0 N 7@E&G3,X3T7 O \"OS 5Q",
    b"  \"?TO\\ YG1TT LIT' M #IGEH'FAE",
    b"      ' H=PR (B@! 5I/[@:9",
    b"        #HCD C R^N\"&",
    b"M R^[\"N3^[S B -W,UEO39- \"&W9 99",
    b"  #G--#J @D5I3 \"&Z3D NA;",
    b";,IJ Q ;.AB 8AB0* ,,AB ;D,C",
    b"",
    b"[O[O[O[O",
    b"33333[0LRU",
]
KANA = b"\xba\xb0 \xdc \xb4 \xb4\xc9 \xcb\xdf\xad\xb0 \xc3\xde\xdd\xdc \xb0\xdc\xa4"
# KVT-B.TBL: pattern, print text; KVT-M.TBL: katakana words.
SYMBOLS = b"AB\r\n\x88\x9f\r\n99\r\nX99X\r\n\r\nEMPTY\r\nAB\r\nBBAA\r\n"
WORDS = b"\x83\x52\x81\x5b\x83\x71\x81\x5b\r\n\x81\x40\x81\x40\r\n\xcb\xdf\xad\xb0\r\n"


def crlf(lines):
    return b"".join(line + b"\r\n" for line in lines)


LINE_SEEDS = [
    b"\x00[0LRU",
    b"\x00\"*1[C @*3",
    b"\x00#AB #A1E #C3JJ #A'JJJ #A'J #A-*",
    b"\x00;AB * ;,AB ;,,AB * 8A",
    b"\x20B0*",  # foreignQuoteCarry on entry
    b"\x00-- 99 55 ,5 *# //# 66 44 \"Z \"( \"Y \"= ;D,C ,99 ,55 ,9 ",
    b"\x00 33O  [33  [33O ;7 72 ;- -2 59",
    b"\x40r3f; jo0 n",  # NABCC case folding
    b"\x01" + KANA,
    b"\x03" + KANA,  # kana input, direct conversion
    b"\x06A  B   C    D",
    b"\x00\x81\x40\x81\x40\x81\x40A\tB",
    b"\x04\x81\x40\x81\x40\x81\x40A\tB",
    b"\x08#AB ;AB 7*7",  # halfWidthMode digits only
    b"\x10#AB ;AB 7*7",  # halfWidthMode alphanumerics and symbols
    b"\x00ABABAB\x00AB\rBBAA",  # a pair that re-forms its own sequence
    b"\x00ABC\x00\rX\rB\rxBx",  # an empty pattern, a text holding its pattern
    b"\x00[3V3 ,U0\x00\x00\x83\x52\x81\x5b\x83\x71\x81\x5b\r\x83\x70\x83\x93",
    b"\x00\x81\x0a\x82",  # a damaged double-byte character
] + [b"\x00" + line for line in BRAILLE]

COMMAND_LINE_SEEDS = [
    b"\x00-T\x00in.brf\x00out.txt",
    b"\x00in.brf\x00out\x00-np",
    b"\x00-N\x00-P\x00IN.BRF\x00OUT",
    b"\x00/N/P\x00a.b/x",
    b"\x00../in/sample.brf\x00my.dir/",
    b"\x02/tmp/x.brf\x00/N",
    b"\x04/data\x00/T",
    b"\x01\xe3\x80\x80IN.BRF\xe3\x80\x80\x00 out ",
    b"\x00\x81\x40in.brf\x81\x40\x00A:",
    b"\x00B:\\DATA\\SAMPLE.BRF\x00A:",
    b"\x00SAMPLE.BRF\x00ABCDEF.X",
    b"\x00-T\x00SAMPLE.BRF\x00AB.CDEF",
    b"\x00SAMPLE.BRF\x00RESULT.DOC",
    b"\x00-K\x00SAMPLE.BRF\x00RESULT.TXT",
    b"\x00-J\x00.BLS.BLE\x00x.TXT.KAN",
    b"\x00" + b"\x00".join(b"F%d" % i for i in range(11)) + b"\x00-P",
    b"\x00--help",
    b"\x00-DATA\x00x",
    b"\x00-\x00-ZS\x00-tk\x00\x00   \x00in",
]


def conv(switches=0, more=0, names=0, files=0, content=b"", symbols=None, words=None):
    data = bytes([switches, more, names, files]) + content
    if symbols is not None or words is not None:
        data += b"\x00\x00\x00" + (symbols or b"")
    if words is not None:
        data += b"\x00\x00\x00" + words
    return data


T, K, Z, S, B, D = 0x20, 0x40, 0x04, 0x08, 0x01, 0x80
L, P, C, A, H = 0x01, 0x02, 0x04, 0x08, 0x10
CONVERSION_SEEDS = [
    conv(T, content=crlf(BRAILLE)),
    conv(0, content=crlf(BRAILLE)),  # batch-input output
    conv(K, content=crlf(BRAILLE)),
    conv(T, files=3, content=crlf(BRAILLE), symbols=SYMBOLS, words=WORDS),
    conv(Z | T, content=crlf([KANA, KANA])),
    conv(S, names=0x22, content=crlf(BRAILLE)),  # print input IN.TXT to OUT.TXT
    conv(T, names=0xA0, content=crlf(BRAILLE)),  # the output is the input
    conv(T | D, more=C | P | A | (1 << 5), content=crlf(BRAILLE)),
    conv(0, more=H | (2 << 5), names=0x34, content=crlf(BRAILLE)),
    conv(T, content=b"\n".join(BRAILLE) + b"\r\n"),  # LF line ends
    conv(T, content=b""),  # no line at all
    conv(T, content=b"\x1a[0LRU\r\n"),
    conv(B, more=L, content=crlf(BRAILLE)),  # pre-conversion without hlb
    conv(0, names=0x03, content=crlf(BRAILLE)),  # .BLS without hlb
    conv(T, files=1, content=crlf(BRAILLE), symbols=b"AB\r\n"),  # table ends after a pattern
    conv(T, files=16, content=crlf(BRAILLE)),  # KVT-B.TBL is a directory
    conv(T, files=8),  # no input file
    conv(T, files=4, content=crlf(BRAILLE)),  # three file names
    conv(T, names=0x67 | 0, files=32, content=crlf(BRAILLE)),  # sub/IN.BRF, output sub/
    conv(0, names=0xC0, content=crlf(BRAILLE)),  # output in a missing directory
    conv(T, content=bytes(range(256)) * 4),  # binary garbage
    conv(0, content=crlf([b"      " + BRAILLE[0], b"        " + BRAILLE[1], b"          X", b"    A"])),
    conv(0, content=crlf([b"", b"", b"", b"", b"", b"A", b"", b""])),
    conv(T, names=0x20, files=64, content=crlf(BRAILLE)),  # standard input to OUT.TXT
    conv(T, files=64, content=crlf(BRAILLE)),  # standard input to standard output
    conv(T, names=0x20, files=64, content="\u282a\u2834\r\n".encode()),  # Unicode Braille, no hlb
]


def lf(lines):
    return b"\n".join(lines)


# Output form and switches, lines per batch, bytes per batch, long-line limit.
PIPELINE_SEEDS = [
    bytes([0, 0, 16, 40]) + lf(BRAILLE),
    bytes([1, 2, 0, 8]) + lf(BRAILLE),
    bytes([2 | 8, 1, 30, 60]) + lf(BRAILLE),
    bytes([0, 0, 0, 255]) + lf([b"*8A", b"B", b"", b"C 0*", b"A", b"8A", b"", b""]),  # carry
    bytes([4, 1, 8, 20]) + lf([KANA, b"\x82\x20\xba", KANA]),  # a damaged kana line
    bytes([0, 3, 4, 0]) + lf([b"", b"", b"", b"", b"A", b"", b"", b""]),  # blank lines
    bytes([32 | 16, 7, 255, 100]) + lf([b"r3f; jo0 n", b"  ========", b"[O[O[O[O"]),
    # switch L: paragraphs, a heading, a rule, page breaks, a carry across a join
    bytes([64, 2, 8, 20]) + lf(BRAILLE[:6] + [b"A", b"\fB", b"C\f", b"D", b"*8A", b"B", b"------", b"A"]),
    bytes([64 | 2 | 8, 1, 4, 0]) + lf([b"A ", b"B", b"    C", b"D", b"", b"E"]),
    bytes([64 | 1 | 16, 3, 16, 30]) + lf(BRAILLE),
]

# Engine (bits 0-2) and paragraph (bit 3), then palette indexes: 0-11 kana,
# 12 ー, 13-16 、。？！, 17 full-width space, 18 space, 19-24 Latin and digits,
# 25-26 katakana, 27 a kanji, 28 ヴ, 29-30 「」, 31-32 ( and . , 33 え, 34 わ.
SENTENCE = bytes([3, 4, 12, 18, 5, 6, 13, 7, 8, 18, 9, 14, 18, 18, 0, 1, 2, 15])
KANJI_LAYOUT_SEEDS = [
    bytes([mode | 8]) + SENTENCE for mode in range(5)
] + [
    bytes([0]) + bytes([18, 18, 17]) + SENTENCE,  # a heading keeps its indentation
    bytes([8, 19, 20, 18, 21, 18, 22, 23, 18, 24, 0, 1]),  # Latin words and digits
    bytes([8, 25, 26, 12, 0, 27, 28, 29, 1, 2, 30, 31, 32, 16]),  # kept out of the engine
    bytes([8]) + bytes([0, 1, 2, 3]) * 60 + bytes([18]) + bytes([4, 5]) * 30,  # a long sentence
    bytes([9, 17, 18, 17]),  # white space only
    bytes([8 | 16]) + SENTENCE,  # the readings as the Braille spells them
    bytes([8 | 32, 0, 1, 18, 3, 12, 18, 0, 1, 9, 14]),  # the user dictionary's words
    bytes([8, 4, 12, 18, 34, 18, 33, 18, 10, 0]),  # え, わ
]


def write(target, seeds):
    directory = ROOT / target
    directory.mkdir(parents=True, exist_ok=True)
    for old in directory.iterdir():
        old.unlink()
    for seed in seeds:
        (directory / hashlib.sha1(seed).hexdigest()[:16]).write_bytes(seed)


write("line_fuzz", LINE_SEEDS)
write("command_line_fuzz", COMMAND_LINE_SEEDS)
write("conversion_fuzz", CONVERSION_SEEDS)
write("pipeline_fuzz", PIPELINE_SEEDS)
write("kanji_layout_fuzz", KANJI_LAYOUT_SEEDS)

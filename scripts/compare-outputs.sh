#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs two kvt binaries on the same inputs and checks that every output byte
# agrees: the output files (.TXT .KAN .JXW .ATR .CTL), standard output,
# standard error and the exit status. Meant for changes that must not alter
# behaviour (speed work): keep a build of the old code and compare the new one
# against it.
#
#   scripts/compare-outputs.sh REFERENCE_KVT CANDIDATE_KVT
#
# Inputs: the benchmark corpus (realistic lines and every hostile shape, made by
# bench's kvt_gen_corpus), random cell lines, random kana files for switch Z,
# a damaged file, and "KVT-B.TBL"/"KVT-M.TBL" tables; each is run with every
# output form and the switches D, C, A and H; the cell inputs, the damaged ones
# and a print file are run with UTF-8 text (switch U) too.
#
# Environment: COMPARE_WORK (default ${TMPDIR:-/tmp}/kvt-compare), COMPARE_SIZE_MB
# (size of the corpus and random files, default 3), COMPARE_SEED (default 1),
# KVT_GEN_CORPUS (the corpus generator; built in build/bench when not given,
# which needs the bench tools: scripts/ensure-deps.sh bench), COMPARE_JOBS
# (parallel runs, default nproc). The random inputs are made with python3.
#
# To keep a reference: build the old code in a directory of its own, e.g.
#   git archive REV | tar -x -C /tmp/old && cmake -S /tmp/old -B /tmp/old/b \
#     -DCMAKE_BUILD_TYPE=Release -DKVT_BUILD_TESTS=OFF && cmake --build /tmp/old/b
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" = "--run-case" ]; then
  # Internal: --run-case WORK CASE_LINE; runs one case with both binaries.
  work=$2
  IFS='|' read -r name dir input switches <<<"$3"
  status=0
  for side in reference candidate; do
    run="$work/runs/$side/$name"
    rm -rf "$run"
    mkdir -p "$run"
    for f in "$dir"/*; do ln -s "$f" "$run/"; done
    kvt=$(cat "$work/$side.path")
    rc=0
    # shellcheck disable=SC2086
    (cd "$run" && timeout 300 "$kvt" $switches "$input" >stdout 2>stderr </dev/null) || rc=$?
    echo "$rc" >"$run/status"
  done
  ref="$work/runs/reference/$name"
  new="$work/runs/candidate/$name"
  for f in "$ref"/*; do
    [ -L "$f" ] && continue
    base=$(basename "$f")
    if [ ! -e "$new/$base" ]; then
      echo "DIFFER $name: $base missing from the candidate's run"
      status=1
    elif ! cmp -s "$f" "$new/$base"; then
      echo "DIFFER $name: $base ($(cmp "$f" "$new/$base" 2>&1 | head -n 1))"
      status=1
    fi
  done
  for f in "$new"/*; do
    [ -L "$f" ] && continue
    if [ ! -e "$ref/$(basename "$f")" ]; then
      echo "DIFFER $name: $(basename "$f") written by the candidate only"
      status=1
    fi
  done
  if [ "$status" = 0 ]; then
    echo "same   $name (exit $(cat "$ref/status"))"
    rm -rf "$ref" "$new"
  fi
  exit "$status"
fi

if [ $# -ne 2 ]; then
  echo "usage: $0 REFERENCE_KVT CANDIDATE_KVT" >&2
  exit 2
fi
reference=$(realpath "$1")
candidate=$(realpath "$2")
work=${COMPARE_WORK:-${TMPDIR:-/tmp}/kvt-compare}
size_mb=${COMPARE_SIZE_MB:-3}
seed=${COMPARE_SEED:-1}
jobs=${COMPARE_JOBS:-$(nproc)}
mkdir -p "$work"
echo "$reference" >"$work/reference.path"
echo "$candidate" >"$work/candidate.path"
rm -rf "$work/runs"

gen=${KVT_GEN_CORPUS:-}
if [ -z "$gen" ]; then
  gen="$root/build/bench/bench/kvt_gen_corpus"
  if [ ! -x "$gen" ]; then
    cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DKVT_BUILD_BENCH=ON -DKVT_BUILD_TESTS=OFF >/dev/null
    cmake --build "$root/build/bench" --target kvt_gen_corpus >/dev/null
  fi
fi

# --- Inputs, made again only when their parameters change --------------------
params="size=$size_mb seed=$seed gen=$(stat -c %Y "$gen") script=$(stat -c %Y "$0")"
if [ "$(cat "$work/inputs/params" 2>/dev/null)" != "$params" ]; then
  rm -rf "$work/inputs"
  mkdir -p "$work/inputs"
  "$gen" "$work/inputs/corpus" "$size_mb" "$(awk -v s="$size_mb" 'BEGIN { print s / 2 }')" "$seed"
  python3 - "$work/inputs" "$size_mb" "$seed" <<'PYTHON'
import os, random, sys

out, size_mb, seed = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
size = int(size_mb * 1e6)
rng = random.Random(seed)

def sj(text):
    return text.encode("cp932")

# Sequences that the symbol pairs, the translator's modes and the orthography
# rules look for, mixed with random cells.
CELL_TOKENS = [b"--", b" 33 ", b" 33O ", b" [33 ", b";D,C", b" [33O ", b";7", b"72", b";-",
               b"-2", b"59", b"99 ", b"55 ", b",5 ", b"*#", b"//#", b"66", b"44", b"\"Z",
               b"\"(", b"\"Y", b"\"=", b";MM%", b";M<", b";CM<", b",H2", b",O2", b"CO2", b"CO3",
               b",9 ", b",99 ", b",55 ", b"#ABC", b"#A'BCD", b"#A'BCDE", b"#J1B", b"#C4 ",
               b"#B-C", b";P ", b"#A;P ", b";ABC ", b"8ABC0", b"8,A,,BC0", b",A", b",,ABC",
               b".A", b"@B", b";.A.B", b";@G", b"@*", b"^%", b".U", b"5B", b"4W", b"_X",
               b"\"1", b"\"7", b"\"-", b",-", b",2", b", ", b",'", b"'", b"7A7", b"-A-",
               b"6 ", b"67", b"6-", b"3333333", b"33333", b"0", b"\"\"", b",,", b";;",
               b"9#A", b"5#A", b"#A-#B", b"#A'", b"#A''", b"@ ", b"^7", b"\t", b"\x0c",
               b"\x00", b"\n", b"\n\r", b"\n\n\r", b"  ", b"   "]

def cell_line(any_double=True):
    parts = []
    for _ in range(rng.randrange(0, 14)):
        r = rng.random()
        if r < 0.45:
            parts.append(bytes(rng.randrange(0x20, 0x60) for _ in range(rng.randrange(1, 6))))
        elif r < 0.80:
            parts.append(rng.choice(CELL_TOKENS))
        elif r < 0.86:
            parts.append(bytes(rng.randrange(0x60, 0x80) for _ in range(rng.randrange(1, 3))))
        elif r < 0.92:
            parts.append(sj(rng.choice("　あいうアイウ亜漢字ＡＺａ０９～－※「」ヴヵヶ・ー")))
        elif r < 0.96 and any_double:
            parts.append(bytes([rng.randrange(0xA1, 0xE0)]))
        elif any_double:
            lead = rng.choice([0x81, 0x82, 0x83, 0x88, 0x9F, 0xE0, 0xEA])
            trail = rng.choice([t for t in range(0x40, 0xFD) if t != 0x7F])
            parts.append(bytes([lead, trail]))
    return b"".join(parts)

def cell_file(any_double=True):
    lines = []
    total = 0
    while total < size:
        r = rng.random()
        if r < 0.06:
            line = rng.choice([b"", b"   ", sj("　　"), b" \x81\x40 "])
        elif r < 0.10:
            c = rng.choice(b"3-=[O7,")
            line = bytes([rng.choice(b"[ ,")]) + bytes([c]) * rng.randrange(2, 30) + b"O"
        elif r < 0.12:
            line = b"[O" * rng.randrange(1, 12) + b" [O"
        elif r < 0.20:
            indent = rng.randrange(2, 14)
            line = b" " * indent + cell_line(any_double)
            for _ in range(rng.randrange(0, 4)):
                lines.append(line)
                total += len(line) + 2
                line = b" " * (indent + rng.choice([2, 4, 3, 0])) + cell_line(any_double)
        else:
            line = cell_line(any_double)
        lines.append(line)
        total += len(line) + 2
    ends = [b"\r\n"] * 20 + [b"\r"]
    return b"".join(l + rng.choice(ends) for l in lines)

KANA_TOKENS = [sj(t) for t in [
    "ｰ", "ﾜ ", "ﾜ､", "ｴ ", "ｴ､", "ｴﾉ ", "ｴﾜ ", "ｴﾉ､", "ｴﾜ､", "ﾏｴﾉ ", " ｴﾜ ", "､ｴﾉ ",
    " ｯｯ", " ｯ", "ｯ", " ﾃﾞﾝﾜ ", "ﾃﾞﾝﾜ ", "ﾋﾟｭｰ", "ﾋｭｰ", "ｵｰ", "ｺﾞｰ", "ﾎﾟｰ", "ｶｰ", "ﾝﾞ",
    "ｳﾞ", "ｶﾟ", "ﾊﾟ", "ﾞ", "ﾟ", "ﾞﾞ", "ｧｨｩｪｫｬｭｮ", "ｦ", "ｱｲｳｴｵ", "ｶﾞｷﾞｸﾞ", "ﾃﾚﾋﾞ",
    "ｺｰﾋｰ", "ﾊﾟﾝ", "ｶﾒﾗ", "あいう", "がぎぐ", "ぱ", "か゛", "は゜", "ん゛", "ン゛", "ウ゛",
    "アイウ", "ガギグ", "ヴ", "ヵ", "ヶ", "ー", "ｰｰ", "　", "　　", "  ", " ", "\t",
    "ABC", "abc", "012", "１２３", "ＡＢＣ", "ａｂｃ", "!?", "'\"", "<>", "~", "^_`", "{|}",
    "\\", "[]", "()", "＜＞", "～", "〈〉", "´", "’", "。「」、・", "｡｢｣､･", "亜", "漢字",
    "※", "＋", "－", "ｶﾗ", "e", "ﾃ"]]

def kana_file():
    lines = []
    total = 0
    while total < size:
        if rng.random() < 0.05:
            line = rng.choice([b"", b"  ", sj("　")])
        else:
            line = b"".join(rng.choice(KANA_TOKENS) for _ in range(rng.randrange(1, 14)))
            if rng.random() < 0.1:
                line = b" " * rng.randrange(1, 14) + line
        lines.append(line)
        total += len(line) + 2
    return b"".join(l + b"\r\n" for l in lines)

def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)

cells = cell_file()
write(f"{out}/cells/cells.brf", cells)
write(f"{out}/kana/kana.brf", kana_file())

# Tables: an empty sequence, a pair that re-forms itself, one whose print text
# holds its sequence, pairs that make each other's sequences, double bytes,
# a deletion; words that overlap, that occur inside others' replacements, in
# every kana form. Sequences use the cells 0x20-0x3F, which are never the trail
# byte of a double-byte character, so that a replacement does not damage one
# (which would end the run with error 5); for the same reason the word list's
# kana meet no random double-byte characters there, nor stray half-width kana.
pairs = [(b"", b"X"), (b"12", b"2211"), (b"11", b"1"), (b"9", b"9+9"), (b"33", b"#C"),
         (b"45", b"54"), (sj("～"), b"XY"), (sj("あ"), sj("い")), (b"0", b""),
         (b"= ", b" ="), (b"?", b"*/"), (b"*/", b"!"), (b"  ", b" "), (b"&", b"&(&"),
         (b",,", b","), (b"#", b"#"), (b"((", b"("), (sj("※"), b"99 ")]
words = [sj(w) for w in ["ﾃﾚﾋﾞ", "コーヒー", "ぱん", "ｺｰ", "ｶﾒﾗ", "ｶ", "ｼﾞ", "ﾃﾞﾝﾜ", " ",
                         "", "  ｱ", "ｱｱ", "ﾝ", "ﾒﾗｶ", "ﾗｶﾒ"]]
b_table = b"".join(s + b"\r\n" + p + b"\r\n" for s, p in pairs)
m_table = b"".join(w + b"\r\n" for w in words)
for name, data in [("cells", cell_file(False)[: size // 3]), ("kana", kana_file()[: size // 3])]:
    write(f"{out}/tables-{name}/tables-{name}.brf", data)
    write(f"{out}/tables-{name}/KVT-B.TBL", b_table)
    write(f"{out}/tables-{name}/KVT-M.TBL", m_table)

# Damage: a lead byte with a bad trail byte ends the run with error 5, at a
# line of its own after some good lines; a file that ends at 0x1A.
good = cells[:20000]
good = good[: good.rfind(b"\r\n") + 2]
write(f"{out}/damaged/damaged.brf", good + b"AB\x82\x20CD\r\n" + good)
write(f"{out}/damaged/eof.brf", good + b"\x1aAFTER\r\n")
write(f"{out}/damaged/leadend.brf", good + b"AB\x82\r\n" + good)
PYTHON
  echo "$params" >"$work/inputs/params"
fi

# --- Cases: NAME|DIR|INPUT|SWITCHES -------------------------------------------
in="$work/inputs"
cases="$work/cases"
: >"$cases"
add() { echo "$1|$2|$3|$4" >>"$cases"; }
forms=("-T" "-K" "")
options=("" "D" "C" "A" "H" "DC" "CA" "DH")
for dir in "$in"/corpus/*/; do
  shape=$(basename "$dir")
  . "$dir/$shape.meta"
  z=""
  case "$switches" in *Z*) z=Z ;; esac
  for form in "${forms[@]}"; do
    add "$shape$form" "$dir" "$shape.brf" "-N$z${form#-}"
  done
done
for form in "${forms[@]}"; do
  for opt in "${options[@]}"; do
    add "realistic$form-$opt" "$in/corpus/realistic" realistic.brf "-N${form#-}$opt"
    add "cells$form-$opt" "$in/cells" cells.brf "-N${form#-}$opt"
    add "kana$form-$opt" "$in/kana" kana.brf "-NZ${form#-}$opt"
  done
  add "tables-cells$form" "$in/tables-cells" tables-cells.brf "-N${form#-}"
  add "tables-cells$form-D" "$in/tables-cells" tables-cells.brf "-N${form#-}D"
  add "tables-kana$form" "$in/tables-kana" tables-kana.brf "-NZ${form#-}"
  for f in damaged eof leadend; do
    add "$f$form" "$in/damaged" "$f.brf" "-N${form#-}"
  done
done
for form in "-TU" "-KU"; do
  add "realistic$form" "$in/corpus/realistic" realistic.brf "-N${form#-}"
  add "cells$form" "$in/cells" cells.brf "-N${form#-}"
  add "cells$form-D" "$in/cells" cells.brf "-N${form#-}D"
  for f in damaged eof leadend; do
    add "$f$form" "$in/damaged" "$f.brf" "-N${form#-}"
  done
done
add "cells-echo" "$in/damaged" eof.brf "-NTP"
add "cells-print" "$in/cells" cells.brf "-S"
add "cells-print-utf8" "$in/cells" cells.brf "-SU"

echo "comparing $(wc -l <"$cases") runs: $reference against $candidate" >&2
if xargs -d '\n' -P "$jobs" -n 1 bash "$0" --run-case "$work" <"$cases" >"$work/report"; then
  sort "$work/report" | awk '{ print } END { print NR " runs, all outputs identical" }' |
    tail -n 1
  exit 0
fi
sort "$work/report" | grep -v '^same'
echo "outputs DIFFER; the runs that differ are kept in $work/runs" >&2
exit 1

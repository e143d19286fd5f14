#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The kana-kanji bench: the libkkc engine on the standard kana of each sentence,
# then on what kvt -T reads from its Braille (hiragana, spaces removed), each
# scored against the print; the engine's start-up and speed on one core.
#   bash bench/kanji/run.sh [BUILD]    (default build/bench, a Release build)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build/bench}"
bash "$root/scripts/ensure-deps.sh" bench
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVT_BUILD_BENCH=ON \
    -DKVT_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target kvt kvt_kanji_bench >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
one_core=()
command -v taskset >/dev/null 2>&1 && one_core=(taskset -c 0)

grep -v '^#' "$here/sentences.tsv" | cut -f2 >"$work/standard.txt"
grep -v '^#' "$here/sentences.tsv" | cut -f4 | sed 's/$/\r/' >"$work/braille.brf"

echo "== the engine on the standard kana"
"${one_core[@]}" "$build/bench/kvt_kanji_bench" "$work/standard.txt" >"$work/standard.out"
python3 "$here/score.py" "$work/standard.out"

echo "== kvt -T on the Braille, as hiragana without spaces, into the engine"
"$build/kvt" -T - - <"$work/braille.brf" 2>"$work/kvt.log" | iconv -f CP932 -t UTF-8 | tr -d '\r' \
  | sed 's/[ 　]//g' >"$work/kvt.txt"
"${one_core[@]}" "$build/bench/kvt_kanji_bench" "$work/kvt.txt" >"$work/kvt.out"
python3 "$here/score.py" "$work/kvt.out"
if [ -n "${KEEP:-}" ]; then cp "$work"/*.txt "$work"/*.out "$KEEP"/; fi

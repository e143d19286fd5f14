#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The kana-kanji bench: each engine (libkkc, then Mozc) on the standard kana of
# each sentence, then on what kvt -T reads from its Braille (hiragana, spaces
# removed), each scored against the print; the engines' start-up and speed on
# one core. The Mozc server does not run as root: as root, Mozc's runs are
# made as the user nobody (setpriv, util-linux), from copies in a folder of
# their own with a home of their own. ENGINES="kkc" or "mozc" runs only one.
# Then kvt -M on a book made of the sentences (BOOK times over) on 1, 4 and 8
# cores (CORES), with its throughput and peak memory.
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
# The same Braille with each sentence a paragraph of its own (indented by two
# cells), for kvt -M, which joins the lines of a paragraph.
sed 's/^/  /' "$work/braille.brf" >"$work/paragraphs.brf"
"$build/kvt" -T - - <"$work/braille.brf" 2>"$work/kvt.log" | iconv -f CP932 -t UTF-8 | tr -d '\r' \
  | sed 's/[ 　]//g' >"$work/kvt.txt"
chmod 755 "$work"
cp "$build/kvt_kanji_bench" "$build/kvt" "$build/kvt-kkc.so" "$work/"
chmod 644 "$work"/*.txt "$work"/*.brf
as_user=()
if [ "$(id -u)" = 0 ]; then
  mkdir -m 700 "$work/home" && mkdir -m 700 "$work/home/.config"
  chown -R nobody:nogroup "$work/home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$work/home" TMPDIR="$work/home")
fi

# run ENGINE INPUT: the engine's print of INPUT.txt in ENGINE-INPUT.out, scored.
run() {
  if [ "$1" = mozc ]; then
    "${as_user[@]}" "${one_core[@]}" "$work/kvt_kanji_bench" --mozc "$work/$2.txt" >"$work/$1-$2.out"
  else
    "${one_core[@]}" "$work/kvt_kanji_bench" "$work/$2.txt" >"$work/$1-$2.out"
  fi
  python3 "$here/score.py" "$work/$1-$2.out"
}

# kvt_m ENGINE: kvt -MU on the Braille, one sentence a line, scored; the time
# of the whole run and of a run of the first sentence alone (start and first line).
head -1 "$work/paragraphs.brf" >"$work/first.brf"
chmod 644 "$work/first.brf"
kvt_m() {
  local user=() dir="$work"
  if [ "$1" = mozc ] && [ ${#as_user[@]} -gt 0 ]; then user=("${as_user[@]}"); dir="$work/home"; fi
  local TIMEFORMAT="kvt -M: %R s in all"
  time (cd "$dir" && "${user[@]}" "${one_core[@]}" "$work/kvt" -MU --engine="$1" \
    "$work/paragraphs.brf" - >"$work/kvt-m-$1.out" 2>/dev/null)
  python3 "$here/score.py" "$work/kvt-m-$1.out"
  TIMEFORMAT="kvt -M on the first sentence alone: %R s"
  time (cd "$dir" && "${user[@]}" "${one_core[@]}" "$work/kvt" -MU --engine="$1" \
    "$work/first.brf" - >/dev/null 2>&1)
}

# A book: the paragraphs BOOK times over (20: 4,080 paragraphs, 148,240 kana).
# kvt -M converts on as many sessions as the cores it may use (at most 8):
# the runs are bound to CORES (a list of taskset core lists). The peak memory
# is the largest sum, sampled every 0.1 s, of the resident sizes of kvt and
# of the engine helpers and servers it started (found by their TMPDIR).
book=${BOOK:-20}
for ((k = 0; k < book; ++k)); do cat "$work/paragraphs.brf"; done >"$work/book.brf"
chmod 644 "$work/book.brf"
book_kana=$((7412 * book))
mkdir -m 777 "$work/tmp"
peak_rss() {  # peak_rss PID: the peak in MiB, once PID has ended
  local peak=0 sum pid rss
  while kill -0 "$1" 2>/dev/null; do
    sum=0
    for pid in $(grep -lzx "TMPDIR=$work/tmp" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3); do
      rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
      sum=$((sum + ${rss:-0}))  # none for a process that has just ended
    done
    ((sum > peak)) && peak=$sum
    sleep 0.1
  done
  echo $((peak / 1024))
}
kvt_book() {  # kvt_book ENGINE CORES
  local user=() dir="$work"
  if [ "$1" = mozc ] && [ ${#as_user[@]} -gt 0 ]; then user=("${as_user[@]}"); dir="$work/home"; fi
  local start end peak
  start=$(date +%s.%N)
  (cd "$dir" && exec "${user[@]}" env TMPDIR="$work/tmp" taskset -c "$2" "$work/kvt" -MU \
    --engine="$1" "$work/book.brf" - >"$work/book-$1.out" 2>/dev/null) &
  peak=$(peak_rss $!)
  wait $!
  end=$(date +%s.%N)
  python3 -c "import sys; s = float(sys.argv[2]) - float(sys.argv[1]); \
print(f'cores {sys.argv[4]}: {s:.1f} s, {int(sys.argv[3]) / s:,.0f} kana/s, peak {sys.argv[5]} MiB')" \
    "$start" "$end" "$book_kana" "$2" "$peak"
}

for engine in ${ENGINES:-kkc mozc}; do
  echo "== $engine on the standard kana"
  run "$engine" standard
  echo "== kvt -T on the Braille, as hiragana without spaces, into $engine"
  run "$engine" kvt
  echo "== kvt -MU --engine=$engine on the Braille"
  kvt_m "$engine"
  echo "== kvt -MU --engine=$engine on a book ($book_kana kana)"
  for cores in ${CORES:-0 0-3 0-7}; do kvt_book "$engine" "$cores"; done
done
if [ -n "${KEEP:-}" ]; then cp "$work"/*.txt "$work"/*.out "$KEEP"/; fi

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times whole kvt runs on a seeded 50 MB NABCC corpus against a plain
# transcoder (iconv CP932 -> UTF-8) and cat, and the hostile input shapes
# against the same corpus; prints median MB/s, the ratios, the cost per byte of
# each shape and the peak memory of every run.
#
#   bench/run.sh [BUILD_DIR]            (default build/bench; built when missing)
#
# Environment: BENCH_SIZE_MB (50), BENCH_SINGLE_LINE_MB (20), BENCH_RUNS (5),
# BENCH_SEED, BENCH_WORK (where the corpus and outputs go; default
# ${TMPDIR:-/tmp}/kvt-bench), BENCH_STRICT=1 to exit 1 when a goal is missed,
# BENCH_BASELINE=PATH to an earlier build's kvt, whose -T runs alternate with
# the others' and are compared with this build's (a before/after on a machine
# whose speed drifts).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/bench}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
size_mb=${BENCH_SIZE_MB:-50}
single_mb=${BENCH_SINGLE_LINE_MB:-20}
runs=${BENCH_RUNS:-5}
seed=${BENCH_SEED:-20240611}
work=${BENCH_WORK:-${TMPDIR:-/tmp}/kvt-bench}

if [ ! -x /usr/bin/time ] || ! command -v iconv >/dev/null 2>&1; then
  bash "$root/scripts/ensure-deps.sh" bench iconv
fi
if [ ! -x "$build/kvt" ] || [ ! -x "$build/bench/kvt_gen_corpus" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVT_BUILD_BENCH=ON \
    -DKVT_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target kvt kvt_gen_corpus >/dev/null
fi
kvt="$build/kvt"

# The corpus is regenerated only when its parameters change.
corpus="$work/corpus"
params="size=$size_mb single=$single_mb seed=$seed gen=$(stat -c %Y "$build/bench/kvt_gen_corpus")"
if [ "$(cat "$corpus/params" 2>/dev/null)" != "$params" ]; then
  rm -rf "$corpus"
  echo "generating the corpus in $corpus ..." >&2
  "$build/bench/kvt_gen_corpus" "$corpus" "$size_mb" "$single_mb" "$seed"
  echo "$params" >"$corpus/params"
fi

# timed DIR TIMEOUT CMD...: runs CMD in DIR, sets $secs (wall clock), $cpu (user
# plus system seconds of all its threads) and $peak_kb (maximum resident set
# size); $secs is "timeout" when it ran out of time.
timed() {
  local dir=$1 limit=$2
  shift 2
  local stats="$work/time.out" start end status=0
  start=$(date +%s%N)
  (cd "$dir" && timeout "$limit" /usr/bin/time -f '%U %S %M' -o "$stats" "$@" >/dev/null 2>"$work/stderr") ||
    status=$?
  end=$(date +%s%N)
  if [ "$status" = 124 ]; then
    secs=timeout
    cpu=0
    peak_kb=0
    return
  fi
  if [ "$status" != 0 ]; then
    echo "run failed ($status) in $dir: $*" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
  secs=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')
  read -r user sys peak_kb < <(tail -n 1 "$stats")
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.4f", u + s }')
}

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END {
  if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
maxof() { tr ' ' '\n' | grep -v '^$' | sort -g | tail -n 1; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }

# --- The realistic corpus against iconv and cat ------------------------------
. "$corpus/realistic/realistic.meta"
real_bytes=$bytes
real_longest=$longest
rdir="$corpus/realistic"
cat "$rdir/realistic.brf" >/dev/null  # page cache warm for everyone

labels=("kvt -T" "kvt -K" "kvt (batch-input)" "iconv -f CP932 -t UTF-8" "cat" "kvt -TU (UTF-8)")
commands=("$kvt -T realistic.brf" "$kvt -K realistic.brf" "$kvt realistic.brf"
  "sh -c 'iconv -f CP932 -t UTF-8 realistic.brf >iconv.out'"
  "sh -c 'cat realistic.brf >cat.out'" "$kvt -TU realistic.brf")
baseline=${BENCH_BASELINE:-}
if [ -n "$baseline" ]; then
  case "$baseline" in /*) ;; *) baseline="$PWD/$baseline" ;; esac
  labels+=("baseline kvt -T")
  commands+=("'$baseline' -T realistic.brf")
fi
declare -a times cpus peaks
for ((r = 1; r <= runs; r++)); do
  for i in "${!commands[@]}"; do
    # No run replaces another's output, or shares the machine with its
    # write-back: each starts as the first did.
    rm -f "$rdir"/realistic.{TXT,KAN,JXW,ATR,CTL} "$rdir"/{iconv,cat}.out
    eval "timed \"\$rdir\" 600 ${commands[$i]}"
    times[$i]="${times[$i]:-} $secs"
    cpus[$i]="${cpus[$i]:-} $cpu"
    peaks[$i]="${peaks[$i]:-} $peak_kb"
  done
done

echo "kvt benchmark: $(calc %.1f "$real_bytes / 1e6") MB realistic corpus (seed $seed)," \
  "$runs alternating runs, median; nproc $(nproc); $(uname -m)"
printf '%-26s %10s %10s %10s %10s\n' "program" "seconds" "MB/s" "CPU s" "peak MB"
declare -a med med_cpu
for i in "${!commands[@]}"; do
  med[$i]=$(echo "${times[$i]}" | median)
  med_cpu[$i]=$(echo "${cpus[$i]}" | median)
  printf '%-26s %10s %10s %10s %10s\n' "${labels[$i]}" "${med[$i]}" \
    "$(calc %.1f "$real_bytes / 1e6 / ${med[$i]}")" "${med_cpu[$i]}" \
    "$(calc %.1f "$(echo "${peaks[$i]}" | maxof) / 1024")"
done
missed=0
for i in 0 1 2; do
  ratio=$(calc %.2f "${med[$i]} / ${med[3]}")
  verdict=""
  if [ "$i" = 0 ]; then
    if awk -v x="$ratio" 'BEGIN { exit !(x <= 1.5) }'; then verdict="(goal <= 1.5: met)"; else
      verdict="(goal <= 1.5: MISSED)"
      missed=1
    fi
  fi
  echo "time ratio ${labels[$i]} / iconv: $ratio $verdict"
done
# UTF-8 output against Shift-JIS output: time and peak memory.
peak_of() { echo "${peaks[$1]}" | maxof; }
utf8_time=$(calc %.2f "${med[5]} / ${med[0]}")
utf8_peak=$(calc %.2f "$(peak_of 5) / $(peak_of 0)")
verdict="(goal <= 1.10: met)"
if ! awk -v t="$utf8_time" -v p="$utf8_peak" 'BEGIN { exit !(t <= 1.10 && p <= 1.10) }'; then
  verdict="(goal <= 1.10: MISSED)"
  missed=1
fi
echo "kvt -TU / kvt -T: time $utf8_time, peak memory $utf8_peak $verdict"
if [ -n "$baseline" ]; then
  echo "kvt -T / baseline kvt -T: time $(calc %.2f "${med[0]} / ${med[6]}")," \
    "CPU $(calc %.2f "${med_cpu[0]} / ${med_cpu[6]}"), peak memory $(calc %.2f "$(peak_of 0) / $(peak_of 6)")"
fi

# Cost per byte of a realistic run with the given switches: CPU seconds, which
# count the work of every thread (realistic lines are translated on several
# cores at once, one long line is not); and wall-clock seconds.
realistic_index() {
  case "$1" in
    -T) echo 0 ;;
    -K) echo 1 ;;
    *) echo 2 ;;
  esac
}
realistic_cost() { calc %.12f "${med_cpu[$(realistic_index "$1")]} / $real_bytes"; }
realistic_wall_cost() { calc %.12f "${med[$(realistic_index "$1")]} / $real_bytes"; }
real_peak=$(echo "${peaks[0]} ${peaks[1]} ${peaks[2]} ${peaks[5]}" | maxof)
real_limit=$(calc %.1f "(3 * $real_longest + 16 * 1048576) / 1048576")
echo "realistic corpus: longest line $real_longest bytes, kvt peak $(calc %.1f "$real_peak / 1024") MB" \
  "(limit 3 x longest + 16 MB = $real_limit MB)"

# --- The hostile shapes -------------------------------------------------------
echo
echo "hostile shapes: CPU cost per byte relative to the realistic corpus with the same output" \
  "(goal <= 2; 'wall rel.' compares wall-clock time instead)"
printf '%-13s %9s %6s %10s %9s %9s %9s %9s %9s  %s\n' "shape" "MB" "sw" "seconds" "MB/s" \
  "relative" "wall rel." "peak MB" "limit MB" "what"
for meta in "$corpus"/*/*.meta; do
  name=$(basename "$meta" .meta)
  [ "$name" = realistic ] && continue
  . "$meta"
  dir=$(dirname "$meta")
  base_cost=$(realistic_cost "$baseline")
  base_wall_cost=$(realistic_wall_cost "$baseline")
  # A run that takes 30 times the realistic CPU time for its size is stopped.
  limit=$(calc %.0f "$base_cost * $bytes * 30 + 10")
  shape_times=""
  shape_cpus=""
  shape_peak=0
  for ((r = 1; r <= runs; r++)); do
    rm -f "$dir/$name".{TXT,KAN,JXW,ATR,CTL}
    # shellcheck disable=SC2086
    timed "$dir" "$limit" "$kvt" $switches "$name.brf"
    if [ "$secs" = timeout ]; then
      shape_times=timeout
      break
    fi
    shape_times="$shape_times $secs"
    shape_cpus="$shape_cpus $cpu"
    [ "$peak_kb" -gt "$shape_peak" ] && shape_peak=$peak_kb
    # Slow shapes are timed once: one run already shows what they cost.
    awk -v s="$secs" 'BEGIN { exit !(s > 20) }' && break
  done
  mem_limit=$(calc %.1f "(3 * $longest + 16 * 1048576) / 1048576")
  if [ "$shape_times" = timeout ]; then
    printf '%-13s %9s %6s %10s %9s %9s %9s %9s %9s  %s\n' "$name" "$(calc %.1f "$bytes / 1e6")" \
      "${switches:--}" ">$limit" "-" ">30 MISSED" "-" "-" "$mem_limit" "$description"
    missed=1
    continue
  fi
  t=$(echo "$shape_times" | median)
  c=$(echo "$shape_cpus" | median)
  rel=$(calc %.2f "$c / $bytes / $base_cost")
  wall_rel=$(calc %.2f "$t / $bytes / $base_wall_cost")
  peak_mb=$(calc %.1f "$shape_peak / 1024")
  flag=""
  awk -v x="$rel" 'BEGIN { exit !(x <= 2) }' || {
    flag=" MISSED"
    missed=1
  }
  awk -v p="$peak_mb" -v l="$mem_limit" 'BEGIN { exit !(p <= l) }' || {
    peak_mb="$peak_mb!"
    missed=1
  }
  printf '%-13s %9s %6s %10s %9s %9s %9s %9s %9s  %s\n' "$name" "$(calc %.1f "$bytes / 1e6")" \
    "${switches:--}" "$t" "$(calc %.1f "$bytes / 1e6 / $t")" "$rel$flag" "$wall_rel" "$peak_mb" \
    "$mem_limit" "$description"
done
echo
if [ "$missed" = 0 ]; then echo "all goals met"; else echo "some goals MISSED (marked above; ! = over the memory limit)"; fi
[ "${BENCH_STRICT:-0}" = 1 ] && [ "$missed" = 1 ] && exit 1
exit 0

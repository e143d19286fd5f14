#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang and runs each of them for a while,
# all at once, each in its own process.
#
#   scripts/fuzz.sh [SECONDS [BUILD_DIR]]     (default 60 s, build/fuzz)
#
# Every target first replays its committed seeds (fuzz/corpus/TARGET) and the
# inputs that once broke it (fuzz/regressions/TARGET), then mutates; the
# inputs it finds go to fuzz/corpus-work/TARGET (not committed). A crash, leak,
# sanitizer report, timeout or out-of-memory stops that target and leaves the
# input in BUILD_DIR/artifacts/TARGET/; the script then exits 1.
# FUZZ_TARGETS="line_fuzz ..." limits the run; FUZZ_JOBS runs that many
# processes per target (default 1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-build/fuzz}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
jobs=${FUZZ_JOBS:-1}

bash "$root/scripts/ensure-deps.sh" fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKVT_BUILD_FUZZ=ON -DKVT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzzers

targets=${FUZZ_TARGETS:-$(cd "$root/fuzz" && ls ./*_fuzz.cpp | sed 's#^\./##; s#\.cpp$##')}
pids=()
for t in $targets; do
  work="$root/fuzz/corpus-work/$t"
  artifacts="$build/artifacts/$t"
  mkdir -p "$work" "$artifacts" "$root/fuzz/corpus/$t" "$root/fuzz/regressions/$t"
  # -close_fd_mask=3: the program's own messages are not wanted; libFuzzer and
  # the sanitizers keep reporting on a copy of standard error.
  opts=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=65536
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$artifacts/")
  if [ "$jobs" -gt 1 ]; then opts+=(-fork="$jobs" -ignore_crashes=0); fi
  echo "fuzzing $t for ${seconds} s (log: $build/$t.log)"
  (cd "$build" && "$build/fuzz/$t" "${opts[@]}" "$work" "$root/fuzz/corpus/$t" \
    "$root/fuzz/regressions/$t" >"$build/$t.log" 2>&1) &
  pids+=("$!:$t")
done

failed=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}
  t=${entry#*:}
  if wait "$pid"; then
    runs=$(grep -oE '^#[0-9]+' "$build/$t.log" | tail -n 1)
    echo "$t: clean, ${runs#\#} runs"
  else
    failed=1
    echo "$t: FAILED, see $build/$t.log; inputs in $build/artifacts/$t/" >&2
    grep -E 'ERROR|check failed|SUMMARY|Test unit written' "$build/$t.log" | head -n 8 >&2 || true
  fi
done
exit "$failed"

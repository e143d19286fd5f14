#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Converts the bundled Braille sample to hiragana text in UTF-8 and shows it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/release}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/examples/sample.brf" "$work/"
cd "$work"
echo "\$ kvt -U sample.brf sample.txt"
"$build/kvt" -U sample.brf sample.txt
echo "---- sample.txt ----"
cat sample.txt

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Converts the bundled Braille sample to hiragana text and shows it as UTF-8.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/release}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/examples/sample.brf" "$work/"
cd "$work"
echo "\$ kvt -T sample.brf sample.txt"
"$build/kvt" -T sample.brf sample.txt
echo "---- sample.txt, shown as UTF-8 ----"
iconv -f CP932 -t UTF-8 sample.txt | tr -d '\r\032'

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build and test tools that a fresh Debian machine lacks (as root),
# or prints the one command that does it. Extra arguments name optional tool
# sets: bench, fuzz, kanji-bench.
set -eu
required=()
optional=()
command -v cmake >/dev/null 2>&1 || required+=(cmake)
command -v ninja >/dev/null 2>&1 || required+=(ninja-build)
command -v g++ >/dev/null 2>&1 || required+=(g++)
command -v iconv >/dev/null 2>&1 || required+=(libc-bin)
[ -f /usr/include/gtest/gtest.h ] || required+=(libgtest-dev)
command -v pkg-config >/dev/null 2>&1 || required+=(pkg-config)
# The kana-kanji engine: libkkc, its language model, and what its pkg-config
# file requires.
[ -f /usr/include/libkkc/libkkc.h ] || required+=(libkkc-dev)
ls -d /usr/lib/*/libkkc/models/sorted3 >/dev/null 2>&1 || required+=(libkkc-data)
pkg-config --exists glib-2.0 gobject-2.0 gio-2.0 2>/dev/null || required+=(libglib2.0-dev)
pkg-config --exists gee-0.8 2>/dev/null || required+=(libgee-0.8-dev)
pkg-config --exists json-glib-1.0 2>/dev/null || required+=(libjson-glib-dev)
# The Mozc engine: its helper program, which pulls the server (and not Emacs);
# its tests run as nobody through setpriv when run as root.
command -v mozc_emacs_helper >/dev/null 2>&1 || required+=(emacs-mozc-bin)
command -v setpriv >/dev/null 2>&1 || required+=(util-linux)
# The Python module, for Debian's own python3 (not one earlier on PATH).
[ -f /usr/include/pybind11/pybind11.h ] || required+=(pybind11-dev)
/usr/bin/python3 -c 'import pybind11' >/dev/null 2>&1 || required+=(python3-pybind11)
ls /usr/include/python3*/Python.h >/dev/null 2>&1 || required+=(python3-dev)
# The proofreading sheet's tests: HTML validation, and a real browser with
# Japanese fonts to render it.
command -v tidy >/dev/null 2>&1 || required+=(tidy)
command -v chromium >/dev/null 2>&1 || required+=(chromium)
[ -d /usr/share/fonts/opentype/noto ] && ls /usr/share/fonts/opentype/noto/NotoSansCJK* >/dev/null 2>&1 \
  || required+=(fonts-noto-cjk)
# The package and manual page tests use these and skip without them.
command -v dpkg-shlibdeps >/dev/null 2>&1 || optional+=(dpkg-dev)
command -v groff >/dev/null 2>&1 || optional+=(groff-base)
for extra in "$@"; do
  case "$extra" in
    bench)
      [ -f /usr/include/benchmark/benchmark.h ] || required+=(libbenchmark-dev)
      [ -x /usr/bin/time ] || required+=(time)
      ;;
    kanji-bench)
      # Only the kana-kanji bench's set-up: the text its sentences are taken
      # from, and their readings.
      [ -f /usr/share/debian-reference/ch01.ja.html ] || required+=(debian-reference-ja)
      command -v mecab >/dev/null 2>&1 || required+=(mecab)
      [ -d /var/lib/mecab/dic/ipadic-utf8 ] || required+=(mecab-ipadic-utf8)
      ;;
    fuzz)
      command -v clang++ >/dev/null 2>&1 || required+=(clang)
      ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 \
        || required+=(libclang-rt-dev)
      ;;
  esac
done
packages=("${required[@]}" "${optional[@]}")
[ ${#packages[@]} -eq 0 ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${packages[@]}"
elif [ ${#required[@]} -gt 0 ]; then
  echo "Missing tools. Install them with:" >&2
  echo "  sudo apt-get install ${packages[*]}" >&2
  exit 1
else
  echo "Note: some tests skip without: ${optional[*]} (sudo apt-get install ${optional[*]})" >&2
fi

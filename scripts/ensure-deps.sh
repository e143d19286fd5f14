#!/usr/bin/env bash
# Installs the build and test tools that a fresh Debian machine lacks (as root),
# or prints the one command that does it.
set -eu
packages=()
command -v cmake >/dev/null 2>&1 || packages+=(cmake)
command -v ninja >/dev/null 2>&1 || packages+=(ninja-build)
command -v g++ >/dev/null 2>&1 || packages+=(g++)
[ -f /usr/include/gtest/gtest.h ] || packages+=(libgtest-dev)
# The package and manual page tests run with these (they skip without them).
command -v dpkg-shlibdeps >/dev/null 2>&1 || packages+=(dpkg-dev)
command -v groff >/dev/null 2>&1 || packages+=(groff-base)
for extra in "$@"; do
  case "$extra" in
    bench) [ -f /usr/include/benchmark/benchmark.h ] || packages+=(libbenchmark-dev)
           [ -x /usr/bin/time ] || packages+=(time) ;;
    fuzz) command -v clang++ >/dev/null 2>&1 || packages+=(clang)
          ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 \
            || packages+=(libclang-rt-dev) ;;
    iconv) command -v iconv >/dev/null 2>&1 || packages+=(libc-bin) ;;
  esac
done
[ ${#packages[@]} -eq 0 ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${packages[@]}"
else
  echo "Missing tools. Install them with:" >&2
  echo "  sudo apt-get install ${packages[*]}" >&2
  exit 1
fi

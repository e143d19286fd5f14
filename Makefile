# SPDX-License-Identifier: GPL-3.0-or-later
# Quick start: `make run` builds and converts the bundled sample; `make test`
# builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test, then runs the threaded ones again under ThreadSanitizer.
RELEASE_DIR ?= build/release
TEST_DIR ?= build/test
TSAN_DIR ?= build/tsan
# The tests that run lines on several threads, built with ThreadSanitizer too.
TSAN_TESTS ?= LinePipeline|ConverterTest|KanjiSessions|RunKvt
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all release run test deps install clean

all: release

deps:
	@bash scripts/ensure-deps.sh

release: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVT_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR)

run: release
	@bash scripts/run-sample.sh $(RELEASE_DIR)

test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKVT_SANITIZE=ON -DKVT_WERROR=ON
	cmake --build $(TEST_DIR)
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKVT_TSAN=ON -DKVT_WERROR=ON
	cmake --build $(TSAN_DIR) --target kvt_tests
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(TSAN_DIR) --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

install: release
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

clean:
	rm -rf build

# Debian package of the release build (dpkg-shlibdeps, from dpkg-dev, finds its
# dependencies): $(RELEASE_DIR)/kvt_<version>_<architecture>.deb.
.PHONY: deb
deb: release
	@command -v dpkg-shlibdeps >/dev/null 2>&1 || { \
	  if [ "$$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then \
	    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends dpkg-dev; \
	  else echo "make deb needs dpkg-dev: sudo apt-get install dpkg-dev" >&2; exit 1; fi; }
	cd $(RELEASE_DIR) && cpack -G DEB
	@ls $(RELEASE_DIR)/*.deb

# Speed and robustness. `make bench`: the per-line micro-benchmarks, then whole
# runs timed against iconv and cat (bench/run.sh). `make fuzz`: every libFuzzer
# target for FUZZ_SECONDS each, all at once (scripts/fuzz.sh; needs clang).
BENCH_DIR ?= build/bench
FUZZ_DIR ?= build/fuzz
FUZZ_SECONDS ?= 60

.PHONY: bench fuzz
bench:
	@bash scripts/ensure-deps.sh bench iconv
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVT_BUILD_BENCH=ON -DKVT_BUILD_TESTS=OFF
	cmake --build $(BENCH_DIR)
	$(BENCH_DIR)/bench/kvt_bench --benchmark_counters_tabular=true
	bash bench/run.sh $(BENCH_DIR)

fuzz:
	bash scripts/fuzz.sh $(FUZZ_SECONDS) $(FUZZ_DIR)

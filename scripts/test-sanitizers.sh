#!/usr/bin/env bash
# The sanitizer leg of the tests: builds the tree with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (plus libFuzzer coverage) in build-san, runs the unit tests, the
# GL tests, the corpus replays and a short soak there, then fuzzes plugMain for
# QV_FUZZ_SECONDS and the frei0r filter's entry points for QV_FREI0R_FUZZ_SECONDS (default 60
# each). Any sanitizer report, broken host contract or leak fails it.
# Called by scripts/test.sh (skip with QV_SKIP_SANITIZERS=1).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
start=$SECONDS
# -O1 and line tables keep the instrumented build quick and the reports readable.
CXX=clang++ cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DQV_SANITIZE=ON -DQV_FUZZ=ON -DQV_BUILD_BENCH=OFF > /dev/null
cmake --build build-san -j"$(nproc)"
echo "sanitizer build: $((SECONDS - start)) s"
source scripts/sanitizer-env.sh
start=$SECONDS
# LeakSanitizer's tracer (the thread that stops the process for the leak check at exit) now
# and then dies with "Tracer caught signal 11" after a test has passed, under load with
# llvmpipe's threads alive. That is the tool failing, not the test: when every failed test
# shows that line, those tests run once more (and must pass, leak check included).
log=build-san/ctest-output.log
if ! ctest --test-dir build-san --output-on-failure -j"$(nproc)" 2>&1 | tee "$log"; then
  failed_list=build-san/Testing/Temporary/LastTestsFailed.log
  failed=$(grep -c . "$failed_list" || true)
  tracer=$(grep -c "Tracer caught signal" "$log" || true)
  if [ "$failed" -eq 0 ] || [ "$tracer" -ne "$failed" ]; then
    echo "sanitizer tests failed" >&2
    exit 1
  fi
  echo "LeakSanitizer's tracer crashed in $failed passing test(s); running them again"
  ctest --test-dir build-san --output-on-failure --rerun-failed
fi
echo "sanitizer tests: $((SECONDS - start)) s"
start=$SECONDS
QV_FUZZ_REBUILD=0 scripts/fuzz.sh "${QV_FUZZ_SECONDS:-60}"
echo "fuzzing plugMain: $((SECONDS - start)) s"
start=$SECONDS
QV_FUZZ_REBUILD=0 QV_FUZZ_TARGET=frei0r scripts/fuzz.sh "${QV_FREI0R_FUZZ_SECONDS:-60}"
echo "fuzzing the frei0r filter: $((SECONDS - start)) s"

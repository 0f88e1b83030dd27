#!/usr/bin/env bash
# The sanitizer leg of the tests: builds the tree with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (plus libFuzzer coverage) in build-san, runs the unit tests, the
# GL tests, the corpus replay and a short soak there, then fuzzes plugMain for
# QV_FUZZ_SECONDS (default 60). Any sanitizer report, broken host contract or leak fails it.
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
ctest --test-dir build-san --output-on-failure -j"$(nproc)"
echo "sanitizer tests: $((SECONDS - start)) s"
start=$SECONDS
QV_FUZZ_REBUILD=0 scripts/fuzz.sh "${QV_FUZZ_SECONDS:-60}"
echo "fuzzing: $((SECONDS - start)) s"

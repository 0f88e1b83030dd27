#!/usr/bin/env bash
# Fuzzes plugMain with libFuzzer for a while (default 60 s):
#   scripts/fuzz.sh [seconds] [more libFuzzer options]
# Builds the sanitizer tree build-san (clang, ASan + UBSan + coverage) if needed. New inputs
# go to build-san/fuzz-corpus (started from tests/fuzz/corpus), crashes to
# build-san/fuzz-artifacts/. Replay one with build-san/tests/fuzz/corpus_replay FILE; keep
# it in tests/fuzz/corpus once the fault is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
scripts/install-deps.sh
if [ ! -x build-san/tests/fuzz/plugmain_fuzzer ] || [ "${QV_FUZZ_REBUILD:-1}" = 1 ]; then
  CXX=clang++ cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DQV_SANITIZE=ON -DQV_FUZZ=ON \
    -DQV_BUILD_BENCH=OFF > /dev/null
  cmake --build build-san -j"$(nproc)" --target plugmain_fuzzer
fi
source scripts/sanitizer-env.sh
mkdir -p build-san/fuzz-corpus build-san/fuzz-artifacts
build-san/tests/fuzz/plugmain_fuzzer -max_total_time="$seconds" -print_final_stats=1 -max_len=4000 \
  -timeout=120 -rss_limit_mb=4096 -artifact_prefix=build-san/fuzz-artifacts/ "$@" \
  build-san/fuzz-corpus tests/fuzz/corpus

#!/usr/bin/env bash
# Fuzzes plugMain, or with QV_FUZZ_TARGET=frei0r the frei0r filter's entry points, with
# libFuzzer for a while (default 60 s):
#   [QV_FUZZ_TARGET=frei0r] scripts/fuzz.sh [seconds] [more libFuzzer options]
# Builds the sanitizer tree build-san (clang, ASan + UBSan + coverage) if needed. New inputs
# go to build-san/fuzz-corpus (started from tests/fuzz/corpus), crashes to
# build-san/fuzz-artifacts/ (frei0r: build-san/frei0r-fuzz-corpus from tests/fuzz/frei0r-corpus,
# build-san/frei0r-fuzz-artifacts/). Replay one with build-san/tests/fuzz/corpus_replay FILE
# (frei0r_corpus_replay); keep it in the corpus directory once the fault is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
case "${QV_FUZZ_TARGET:-plugmain}" in
  plugmain) fuzzer=plugmain_fuzzer work=fuzz seeds=tests/fuzz/corpus max_len=4000 ;;
  # Every input constructs an instance (its own GL context) and draws up to three frames.
  frei0r) fuzzer=frei0r_fuzzer work=frei0r-fuzz seeds=tests/fuzz/frei0r-corpus max_len=2000 ;;
  *) echo "QV_FUZZ_TARGET is plugmain or frei0r" >&2; exit 2 ;;
esac
scripts/install-deps.sh
if [ ! -x "build-san/tests/fuzz/$fuzzer" ] || [ "${QV_FUZZ_REBUILD:-1}" = 1 ]; then
  CXX=clang++ cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DQV_SANITIZE=ON -DQV_FUZZ=ON \
    -DQV_BUILD_BENCH=OFF > /dev/null
  cmake --build build-san -j"$(nproc)" --target "$fuzzer"
fi
source scripts/sanitizer-env.sh
mkdir -p "build-san/$work-corpus" "build-san/$work-artifacts"
"build-san/tests/fuzz/$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -max_len="$max_len" \
  -timeout=120 -rss_limit_mb=4096 -artifact_prefix="build-san/$work-artifacts/" "$@" \
  "build-san/$work-corpus" "$seeds"

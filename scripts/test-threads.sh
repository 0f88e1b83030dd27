#!/usr/bin/env bash
# The ThreadSanitizer leg of the tests: builds the plug-in and the two-thread host
# (tests/threads, qv-two-threads), the frei0r filter and its two-instance host (tests/frei0r,
# qv-frei0r-threads) with clang -fsanitize=thread in build-tsan, only those targets, and runs
# the hosts: two render threads, each in its own EGL context, making, rendering, changing and
# destroying instances at once, with the performance log and the pass timing on, so their
# process-wide state is raced too; then two frei0r instances made and driven on two threads at
# once, each with the context it owns. Any report fails the run (exit code 66);
# tests/sanitizers/tsan.supp drops reports inside Mesa's driver only, and qv-tsan-canary's
# faults of our own (a mutex destroyed while held, a data race) must still be reported.
# The host executable carries the static TSan runtime and the plug-in is left with undefined
# symbols that resolve to it (clang 14's shared runtime crashes at start).
# Called by scripts/test.sh (skip with QV_SKIP_SANITIZERS=1).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
start=$SECONDS
CXX=clang++ cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DQV_SANITIZE=ON -DQV_SANITIZERS=thread -DQV_BUILD_BENCH=OFF > /dev/null
cmake --build build-tsan -j"$(nproc)" --target QuorVantor qv-two-threads quor_vantor qv-frei0r-threads \
  qv-tsan-canary
echo "thread sanitizer build: $((SECONDS - start)) s"
start=$SECONDS
# The performance log writes into a folder of the build tree, never the user's.
perf_home="$PWD/build-tsan/perf-home"
rm -rf "$perf_home"
mkdir -p "$perf_home/Documents/QuorFX"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/tsan.supp"
FX_PERF=1 FX_PASS_TIMES=1 XDG_DOCUMENTS_DIR="$perf_home/Documents" build-tsan/tests/threads/qv-two-threads
build-tsan/tests/frei0r/qv-frei0r-threads --frames 6
# The suppressions must not hide our own faults: each canary case must end in its report.
for case in "destroy-held:destroy of a locked mutex" "race:data race"; do
  log=build-tsan/tsan-canary-${case%%:*}.log
  status=0
  build-tsan/tests/threads/qv-tsan-canary "${case%%:*}" > "$log" 2>&1 || status=$?
  if [ "$status" -ne 66 ] || ! grep -q "WARNING: ThreadSanitizer: ${case#*:}" "$log"; then
    cat "$log"
    echo "qv-tsan-canary ${case%%:*}: exit $status, expected ThreadSanitizer's \"${case#*:}\" report" >&2
    exit 1
  fi
  echo "qv-tsan-canary ${case%%:*}: reported, as it must be"
done
echo "thread sanitizer run: $((SECONDS - start)) s"

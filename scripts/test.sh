#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite: the Windows DLL
# under Wine (scripts/test-windows.sh) and, when that built and passed, its download archive
# (scripts/package-windows.sh, checked by scripts/check-windows-package.sh), the Linux download
# (scripts/package-linux.sh, checked by scripts/check-linux-package.sh), ctest, then the
# same tests under the sanitizers and a bounded fuzzing run (scripts/test-sanitizers.sh), and
# two render threads under ThreadSanitizer (scripts/test-threads.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_TESTS=ON -DQV_BUILD_LIVE=ON
cmake --build build -j"$(nproc)"
windows=0
scripts/test-windows.sh || windows=$?
package=0
if [ "$windows" -eq 0 ] && [ -f build-windows/QuorVantor.dll ]; then
  { scripts/package-windows.sh && scripts/check-windows-package.sh; } || package=$?
fi
linux_package=0
{ scripts/package-linux.sh && scripts/check-linux-package.sh; } || linux_package=$?
ctest --test-dir build --output-on-failure -j"$(nproc)"
if [ "${QV_SKIP_SANITIZERS:-0}" != 1 ]; then
  scripts/test-sanitizers.sh
  scripts/test-threads.sh
fi
if [ "$windows" -ne 0 ]; then
  echo "test.sh: the Windows test failed (scripts/test-windows.sh, output above)" >&2
  exit "$windows"
fi
if [ "$package" -ne 0 ]; then
  echo "test.sh: the Windows package failed (scripts/package-windows.sh, output above)" >&2
  exit "$package"
fi
if [ "$linux_package" -ne 0 ]; then
  echo "test.sh: the Linux package failed (scripts/package-linux.sh, output above)" >&2
  exit "$linux_package"
fi

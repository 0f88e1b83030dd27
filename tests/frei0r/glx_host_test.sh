#!/usr/bin/env bash
# Runs a test program on a virtual X server of its own (xvfb-run); the GLX host of the frei0r
# filter needs one. Without xvfb-run: skipped (77), except in CI (CI=true), where that fails.
#   glx_host_test.sh PROGRAM [ARGS...]
set -uo pipefail
if ! command -v xvfb-run > /dev/null; then
  echo "xvfb-run is missing (scripts/install-deps.sh installs xvfb and xauth)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
# -a moves on when the number is taken.
exec xvfb-run -a -n $((100 + RANDOM % 400)) -s "-screen 0 320x240x24 -nolisten tcp" "$@"

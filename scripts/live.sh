#!/usr/bin/env bash
# Installs what is missing, builds the plug-in and the preview window, and opens it: the effect
# on the built-in animated sample (by default) with every control at hand. Arguments go to
# qv-live, e.g.
#   scripts/live.sh --camera                  # /dev/video0
#   scripts/live.sh --input dancer.mov --param Palette=Thermal
#   scripts/live.sh --camera --key --over-input --param Scope=Person   # keyed by Quor Alpha, over the room
# (building qv-live builds Quor Alpha too, when the tree has it)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh live
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_LIVE=ON
cmake --build build -j"$(nproc)" --target QuorVantor qv-live
if [ $# -eq 0 ]; then
  set -- --sample animated
fi
exec build/tools/live/qv-live "$@"

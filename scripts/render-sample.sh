#!/usr/bin/env bash
# Installs what rendering needs (not the test toolchain), builds the plug-in and the render
# tool, and renders the built-in animated sample (4 s) through the plug-in, writing its last
# frame to out/quor-vantor-sample.png. Extra arguments go to qv-render, e.g.
#   scripts/render-sample.sh --param Palette=Thermal --output out/thermal.png
#   scripts/render-sample.sh --contact-sheet out/sheet.png --output out/sample.mp4
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh render
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target QuorVantor qv-render
build/tools/render/qv-render "$@"

#!/usr/bin/env bash
# Renders every picture the README shows into docs/ with qv-render, the same commands the
# README prints (run from the top of the tree), and the qv-live window under a virtual X
# server. Installs what is missing and builds the plug-in and the tools first, like
# scripts/render-sample.sh. The pictures are kept
# small: the script fails when docs/*.png together exceed 1.5 MB.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target QuorVantor qv-render qv-live
mkdir -p docs

qv_render() {
  echo "make-docs: qv-render $*"
  local log
  log=$(build/tools/render/qv-render --no-progress "$@" 2>&1) || { echo "$log" >&2; return 1; }
}
# One picture of a clip's last frame over the sheet's checkerboard, so that the transparent
# background and light debris both show.
still_cell() {  # OUT WIDTH ARGS...
  local out=$1 width=$2
  shift 2
  qv_render "$@" --contact-sheet "$out" --sheet-cells 1 --sheet-width "$width"
}

# --- Following the performer -----------------------------------------------------------
qv_render --sample animated --frames 120 --fps 30 --size 480x270 --contact-sheet docs/motion-reveal-sheet.png \
  --sheet-cells 8 --sheet-columns 4 --sheet-width 240 --param Motion_Mode=Motion --param Scope=Person
qv_render --sample animated --frames 120 --fps 30 --size 480x270 --contact-sheet docs/inertia-studio3d-sheet.png \
  --sheet-cells 8 --sheet-columns 4 --sheet-width 240 --param Scope=Person --param Studio_3D=1 --param Inertia=2

# --- Debris: one sheet per material family ----------------------------------------------
for material in "Gas Fire" Water Sparks Digital; do
  slug=$(tr 'A-Z ' 'a-z-' <<<"$material")
  qv_render --sample animated --frames 90 --fps 30 --size 480x270 --param Scope=Person \
    --param "Material=$material" --param Debris=1 --contact-sheet "docs/debris-$slug.png" \
    --sheet-cells 8 --sheet-columns 4 --sheet-width 240
done

# --- Controls -------------------------------------------------------------------------------
# 288 x 216 frames shown at their own size; Palette "Thermal" where pieces and relief should show.
# The four palettes, one per frame of the still sample.
qv_render --sample still --frames 4 --size 288x216 --param "Palette=Crowd Heat:Night" \
  --contact-sheet docs/controls-palettes.png --sheet-cells 4 --sheet-columns 4 --sheet-width 288
# The relief of the person mask: plain, Volume 3D, Studio 3D (1 s of the still sample).
still_cell docs/controls-3d-off.png 288 --sample still --frames 30 --size 288x216 --param Palette=Thermal \
  --param Scope=Person
still_cell docs/controls-volume-3d.png 288 --sample still --frames 30 --size 288x216 --param Palette=Thermal \
  --param Scope=Person --param Volume_3D=1
still_cell docs/controls-studio-3d.png 288 --sample still --frames 30 --size 288x216 --param Palette=Thermal \
  --param Scope=Person --param Studio_3D=1
# Scope: sparks 1.5 s into the walk, with the whole frame as the body or the performer.
for scope in "Full Frame" Person; do
  slug=$(tr 'A-Z ' 'a-z-' <<<"$scope")
  still_cell "docs/controls-scope-$slug.png" 288 --sample animated --frames 45 --size 288x216 --param Palette=Thermal \
    --param "Scope=$scope" --param Material=Sparks --param Debris=1
done
# Render Scale, Blur 0 so that the sharpness shows.
for scale in Full 50%; do
  slug=$(tr 'A-Z' 'a-z' <<<"${scale%\%}")
  still_cell "docs/controls-render-scale-$slug.png" 288 --sample still --size 288x216 --param Blur=0 \
    --param "Render_Scale=$scale"
done
# The ten materials, 1.5 s into the walk.
for material in Fragment Solid "Leaf Paper" Water Viscous "Gas Fire" Light Sparks "Sand Dust" Digital; do
  slug=$(tr 'A-Z ' 'a-z-' <<<"$material")
  still_cell "docs/material-$slug.png" 288 --sample animated --frames 45 --size 288x216 --param Palette=Thermal \
    --param Scope=Person --param "Material=$material" --param Debris=1
done

# --- Try it live ----------------------------------------------------------------------------
# The window with its panel after 2 s of the sample (the readout shows this machine's times).
echo "make-docs: qv-live screenshot"
xvfb-run -a -s "-screen 0 1024x768x24" build/tools/live/qv-live --sample animated --size 480x270 --fps 30 \
  --frames 60 --window 880x400 --param Palette=Thermal --param Scope=Person --param Material=Sparks \
  --param Debris=1 --screenshot docs/live-window.png 2>/dev/null

total=$(cat docs/*.png | wc -c)
echo "make-docs: $(ls docs/*.png | wc -l) pictures, $total bytes"
if [ "$total" -gt 1500000 ]; then
  echo "make-docs: the pictures take $total bytes, more than 1.5 MB: make them smaller" >&2
  exit 1
fi

#!/usr/bin/env bash
# Renders every picture README.md and docs/*.md show into docs/ with qv-render (run from the
# top of the tree), and the qv-live window under a virtual X server. Installs what rendering and
# the window need and the photograph, builds the plug-in and the tools first, like
# scripts/render-sample.sh. Crops and side-by-side pairs are cut
# with ffmpeg; photographs are stored as JPEG. The pictures are kept small: the script fails
# when docs/*.png and docs/*.jpg together exceed 2.2 MB.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh live
# The photograph: Eileen Collins, NASA, public domain, as scikit-image ships it (read from the
# installed package, not kept in this tree).
scripts/install-packages.sh python3-skimage
photo=/usr/lib/python3/dist-packages/skimage/data/astronaut.png
[ -f "$photo" ] || { echo "make-docs: $photo is missing (python3-skimage)" >&2; exit 1; }
# Two people in a room, for Quor Alpha: OpenCV's sample frame as Debian's opencv-doc ships it.
scripts/install-packages.sh opencv-doc
people=/usr/share/doc/opencv-doc/examples/data/basketball1.png
[ -f "$people" ] || { echo "make-docs: $people is missing (opencv-doc)" >&2; exit 1; }
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_LIVE=ON
cmake --build build -j"$(nproc)" --target QuorVantor QuorAlpha qv-render qv-live
mkdir -p docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

qv_render() {
  echo "make-docs: qv-render $*"
  local log
  log=$(build/tools/render/qv-render --no-progress "$@" 2>&1) || { echo "$log" >&2; return 1; }
}
ff() {
  ffmpeg -v error -y "$@"
}
# One picture of a clip's last frame over the sheet's checkerboard, without a frame label, so
# that the transparent background and light debris both show.
still_cell() {  # OUT WIDTH ARGS...
  local out=$1 width=$2
  shift 2
  qv_render "$@" --contact-sheet "$out" --sheet-cells 1 --sheet-width "$width" --no-sheet-labels
}
# The photograph through the plug-in at 1080 x 1080, so that Blur (in render pixels) looks as on
# 1080p footage, shrunk to WIDTH and stored as JPEG.
photo_look() {  # OUT WIDTH ARGS...
  local out=$1 width=$2
  shift 2
  qv_render --input "$photo" --size 1080x1080 "$@" --output "$work/look.png"
  ff -i "$work/look.png" -vf "scale=$width:$width:flags=area" -q:v 3 "$out"
}
# Two or three renders of the same frame, cropped at full size and laid side by side.
crops() {  # OUT CROP(w:h:x:y) IN...
  local out=$1 crop=$2
  shift 2
  local inputs=() chain="" labels="" i=0
  for f in "$@"; do
    inputs+=(-i "$f")
    chain+="[$i]crop=$crop,pad=iw+4:ih:0:0:0x181818[c$i];"
    labels+="[c$i]"
    i=$((i + 1))
  done
  ff "${inputs[@]}" -filter_complex "${chain}${labels}hstack=$i" "$out"
}

# --- README: before and after on the photograph (default controls) ----------------------
qv_render --input "$photo" --size 1080x1080 --output "$work/hero.png"
ff -i "$photo" -i "$work/hero.png" \
  -filter_complex "[0]scale=360:360:flags=area,pad=364:360:0:0:0x181818[a];[1]scale=360:360:flags=area[b];[a][b]hstack=2" \
  -q:v 3 docs/hero.jpg
# The four palettes, one per frame (the Palette control steps through its options).
qv_render --input "$photo" --frames 4 --size 1080x1080 --param "Palette=Crowd Heat:Night" \
  --contact-sheet "$work/palettes.png" --sheet-cells 4 --sheet-columns 4 --sheet-width 240 --no-sheet-labels
ff -i "$work/palettes.png" -q:v 3 docs/palettes.jpg

# --- README: Quor Alpha on two people in a room --------------------------------------------
# Left, the keyer's "Check" view; right, the chain: Quor Alpha cuts the people out (alpha),
# Quor Vantor with Scope "Person" turns them thermal, and they go over the untouched photo, as a
# host's keyed layer over the camera's layer. 20 frames, so that "Follow" has found them.
# (`qv-render --key --over-input --param Scope=Person --param Palette=Thermal` draws the chain
# in one run.)
qv_render --plugin build/QuorAlpha.so --input "$people" --frames 20 --param Output=Check \
  --output "$work/alpha-check.png"
qv_render --plugin build/QuorAlpha.so --input "$people" --frames 20 --output "$work/alpha-cut.png"
qv_render --input "$work/alpha-cut.png" --frames 20 --param Scope=Person --param Palette=Thermal \
  --output "$work/alpha-thermal.png"
ff -i "$people" -i "$work/alpha-thermal.png" -filter_complex "[0]format=rgb24[room];[room][1]overlay=format=auto" \
  "$work/alpha-chain.png"
ff -i "$work/alpha-check.png" -i "$work/alpha-chain.png" \
  -filter_complex "[0]scale=360:270:flags=area,pad=364:270:0:0:0x181818[a];[1]scale=360:270:flags=area[b];[a][b]hstack=2" \
  -q:v 3 docs/quor-alpha-chain.jpg

# --- README: looks to start from (the values the README's Looks table gives) -------------
photo_look docs/look-thermal-camera.jpg 320 --param Palette=Thermal --param Blur=10 --param Contrast=0.6 \
  --param Grain=0.3 --param Gradient=0.3
photo_look docs/look-night-vision.jpg 320 --param Palette=Night --param Blur=1 --param Contrast=0.8 \
  --param Grain=0.6 --param Gradient=0
photo_look docs/look-molten-relief.jpg 320 --param Palette=Infra --param Volume_3D=1 --param Contrast=0.7 \
  --param Blur=2 --param Grain=0
# The keyed performer: 2.6 s in only the arm moves; 1 s and 1.5 s in it walks.
still_cell docs/look-ghost.png 288 --sample animated --frames 80 --size 288x216 --param Palette=Night \
  --param Motion_Mode=Motion --param Scope=Person
still_cell docs/look-burning.png 288 --sample animated --frames 30 --size 288x216 --param Palette=Infra \
  --param Scope=Person --param "Material=Gas Fire" --param Debris=1 --param Inertia=2
still_cell docs/look-sculpture.png 288 --sample animated --frames 45 --size 288x216 --param Palette=Thermal \
  --param Scope=Person --param Studio_3D=1 --param Volume_3D=0.6 --param Inertia=2

# --- README: controls whose difference shows only at full size ---------------------------
# Volume 3D 0 and 1 on the photograph (Scope "Full Frame": the fine relief), the face at full size.
for v in 0 1; do
  qv_render --input "$photo" --param Grain=0 --param Volume_3D=$v --output "$work/volume-$v.png"
done
crops docs/controls-volume-3d.png 200:200:120:20 "$work/volume-0.png" "$work/volume-1.png"
# Render Scale "Full" and "50%", Blur and Grain 0 so that only the sharpness differs.
for scale in Full 50%; do
  qv_render --input "$photo" --param Blur=0 --param Grain=0 --param "Render_Scale=$scale" \
    --output "$work/scale-${scale%\%}.png"
done
crops docs/controls-render-scale.png 200:200:120:20 "$work/scale-Full.png" "$work/scale-50.png"
# The keyed performer with Scope "Person" and "Thermal": no relief, Volume 3D 1, Studio 3D 1.
for relief in none Volume_3D Studio_3D; do
  args=()
  [ "$relief" = none ] || args=(--param "$relief=1")
  still_cell "$work/relief-$relief.png" 640 --sample still --frames 30 --size 640x360 --param Palette=Thermal \
    --param Scope=Person "${args[@]}"
done
crops docs/controls-relief.png 220:330:219:24 "$work/relief-none.png" "$work/relief-Volume_3D.png" \
  "$work/relief-Studio_3D.png"

# --- docs/following-the-performer.md ----------------------------------------------------
qv_render --sample animated --frames 120 --fps 30 --size 480x270 --contact-sheet docs/motion-reveal-sheet.png \
  --sheet-cells 8 --sheet-columns 4 --sheet-width 240 --param Motion_Mode=Motion --param Scope=Person
qv_render --sample animated --frames 120 --fps 30 --size 480x270 --contact-sheet docs/inertia-studio3d-sheet.png \
  --sheet-cells 8 --sheet-columns 4 --sheet-width 240 --param Scope=Person --param Studio_3D=1 --param Inertia=2

# --- docs/debris.md: "Thermal", where the pieces show --------------------------------------
for material in "Gas Fire" Water Sparks Digital; do
  slug=$(tr 'A-Z ' 'a-z-' <<<"$material")
  qv_render --sample animated --frames 90 --fps 30 --size 480x270 --param Palette=Thermal --param Scope=Person \
    --param "Material=$material" --param Debris=1 --contact-sheet "docs/debris-$slug.png" \
    --sheet-cells 8 --sheet-columns 4 --sheet-width 240
done
# Scope "Full Frame" with sparks 1.5 s into the walk: no outline, so no pieces (the material's own
# picture below is the same with Scope "Person").
still_cell docs/controls-scope-full-frame.png 288 --sample animated --frames 45 --size 288x216 --param Palette=Thermal \
  --param "Scope=Full Frame" --param Material=Sparks --param Debris=1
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

# --- README's OBS section: the chain made in OBS Studio itself ------------------------------
# The photograph as an image source with Quor Alpha, then Quor Vantor (Scope "Person"), over the
# untouched photograph as a second source below it: a frame of OBS's own recording (the OBS
# chain test's scene, which also checks it against qv-render's chain).
scripts/install-packages.sh obs-studio xvfb xauth
cmake --build build -j"$(nproc)" --target quor-vantor QuorAlpha
echo "make-docs: OBS Studio, Quor Alpha then Quor Vantor over the untouched photograph"
/usr/bin/python3 tests/obs/obs_chain_test.py --plugin-dir build/obs-plugin/quor-vantor --qv-render build/tools/render/qv-render \
  --work "$work/obs" --size 256 --picture "$work/obs-chain.png" > "$work/obs.log" 2>&1 || { cat "$work/obs.log" >&2; exit 1; }
ff -i "$work/obs-chain.png" -q:v 8 docs/obs-chain.jpg

total=$(cat docs/*.png docs/*.jpg | wc -c)
echo "make-docs: $(ls docs/*.png docs/*.jpg | wc -l) pictures, $total bytes"
if [ "$total" -gt 2200000 ]; then
  echo "make-docs: the pictures take $total bytes, more than 2.2 MB: make them smaller" >&2
  exit 1
fi

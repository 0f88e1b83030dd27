#!/usr/bin/env bash
# Makes the JPEG photos Quor Alpha's photo tests use into 8-bit RGB PNGs of a small size in OUT_DIR
# (the test host reads PNG). A missing photo fails: scripts/install-deps.sh installs opencv-doc.
#   prepare_photos.sh OUT_DIR
set -euo pipefail
out=${1:?usage: prepare_photos.sh OUT_DIR}
opencv=/usr/share/doc/opencv-doc/examples
mkdir -p "$out"
# name, width, source: streets with nobody in them.
while read -r name width source; do
  if [ ! -f "$source" ]; then
    echo "prepare_photos: $name: no $source (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
  ffmpeg -nostdin -v error -y -i "$source" -frames:v 1 -vf "scale=$width:-2:flags=bicubic" -pix_fmt rgb24 "$out/$name.png"
  echo "prepare_photos: $name from $source"
done <<LIST
building 640 $opencv/data/building.jpg
road 640 $opencv/text/scenetext05.jpg
LIST

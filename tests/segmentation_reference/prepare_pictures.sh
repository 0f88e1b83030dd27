#!/usr/bin/env bash
# Makes the pictures of pictures.txt at their model's input size (square 256x256, landscape
# 256x144) as 8-bit RGB PNGs in OUT_DIR, so that MediaPipe's harness and qv-segment read the very
# same pixels. A missing source photo fails: scripts/install-deps.sh installs its package.
#   prepare_pictures.sh OUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: prepare_pictures.sh OUT_DIR}
mkdir -p "$out"
while read -r name model scale crop source; do
  case $name in '' | '#'*) continue ;; esac
  case $model in
    square) size=256:256 ;;
    landscape) size=256:144 ;;
    *) echo "prepare_pictures: $name: unknown model $model" >&2; exit 1 ;;
  esac
  if [ ! -f "$source" ]; then
    echo "prepare_pictures: $name: no $source (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
  ffmpeg -nostdin -v error -y -i "$source" -frames:v 1 \
    -vf "scale=$scale:flags=bicubic,crop=$size:$crop" -pix_fmt rgb24 "$out/$name.png"
  echo "prepare_pictures: $name ($model) from $source"
done < "$here/pictures.txt"

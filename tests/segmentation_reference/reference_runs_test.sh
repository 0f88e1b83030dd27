#!/usr/bin/env bash
# Proves that MediaPipe's harness runs here and gives masks that fit the photos: every picture of
# pictures.txt through MediaPipe's own runtime in headless Chromium, each mask of the right size,
# the known person regions above 0.5 and the background corners below (check_reference_masks.mjs).
#   reference_runs_test.sh PICTURE_DIR OUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
picture_dir=${1:?usage: reference_runs_test.sh PICTURE_DIR OUT_DIR}
out=${2:?usage: reference_runs_test.sh PICTURE_DIR OUT_DIR}
source "$here/picture_jobs.sh"
rm -rf "$out"
mkdir -p "$out"
args=()
for row in "${pictures[@]}"; do
  read -r name model <<<"$row"
  args+=(--model "$model" "$picture_dir/$name.png" "$out/$name.pgm")
done
start=$(date +%s%N)
node "$here/mediapipe_masks.mjs" "${args[@]}"
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
echo "reference_runs: MediaPipe's harness took $((elapsed_ms / 1000)).$(printf %03d $((elapsed_ms % 1000))) s for ${#pictures[@]} pictures"
for row in "${pictures[@]}"; do
  read -r name model <<<"$row"
  [ "$model" = square ] && size="256 256" || size="256 144"
  if [ "$(head -c 20 "$out/$name.pgm" | head -n 3 | tr '\n' ' ')" != "P5 $size 65535 " ]; then
    echo "reference_runs: $name.pgm is not a $size 16-bit PGM" >&2
    exit 1
  fi
done
node "$here/check_reference_masks.mjs" "$out"

#!/usr/bin/env bash
# Proves that our person network equals MediaPipe's own runtime on real photos: every picture of
# pictures.txt, with its model, through MediaPipe's harness and through qv-segment; the mean
# absolute difference of the probabilities at most 0.01 and the IoU of the masks at 0.5 at least
# 0.97 (compare_masks.mjs), the figures of every picture printed.
#   matches_mediapipe_test.sh QV_SEGMENT PICTURE_DIR OUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage="usage: matches_mediapipe_test.sh QV_SEGMENT PICTURE_DIR OUT_DIR"
segment=${1:?$usage}
picture_dir=${2:?$usage}
out=${3:?$usage}
source "$here/picture_jobs.sh"
rm -rf "$out"
mkdir -p "$out/mediapipe" "$out/ours"
args=()
for row in "${pictures[@]}"; do
  read -r name model <<<"$row"
  args+=(--model "$model" "$picture_dir/$name.png" "$out/mediapipe/$name.pgm")
done
node "$here/mediapipe_masks.mjs" "${args[@]}"
mismatches=0
for row in "${pictures[@]}"; do
  read -r name model <<<"$row"
  "$segment" --model "$model" "$picture_dir/$name.png" "$out/ours/$name.pgm"
  status=0
  node "$here/compare_masks.mjs" --name "$name ($model)" "$out/mediapipe/$name.pgm" "$out/ours/$name.pgm" || status=$?
  if [ "$status" -eq 1 ]; then
    mismatches=$((mismatches + 1))
  elif [ "$status" -ne 0 ]; then
    exit "$status"
  fi
done
if [ "$mismatches" -ne 0 ]; then
  echo "matches_mediapipe: $mismatches of ${#pictures[@]} pictures differ from MediaPipe" >&2
  exit 1
fi
echo "matches_mediapipe: all ${#pictures[@]} pictures match MediaPipe"

#!/usr/bin/env bash
# Installs the Debian packages that building, rendering and testing need.
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  libglew-dev                              # GL entry points
  libegl-dev libegl-mesa0 libgl1-mesa-dri  # headless EGL + llvmpipe
  libgtest-dev                             # tests
  libpng-dev                               # PNG in and out for the render tool
  glslang-tools                            # reference GLSL validator used by the tests
  ffmpeg                                   # video and image sequences in and out of qv-render
  clang libclang-rt-14-dev                 # sanitizer builds (ASan, UBSan, TSan) and the libFuzzer harness
  zip unzip                                # the Windows download archive and its check
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"

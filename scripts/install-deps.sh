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
  libglfw3-dev libimgui-dev                # qv-live's window and control panel
  xvfb xauth                               # a virtual X server for qv-live's tests and screenshot
  clang libclang-rt-14-dev                 # sanitizer builds (ASan, UBSan, TSan) and the libFuzzer harness
  zip unzip                                # the Windows download archive and its check
)
exec "$(dirname "$0")/install-packages.sh" "${packages[@]}"

#!/usr/bin/env bash
# Installs the Debian packages the tree needs: with "render", only what building the plug-in and
# rendering pictures need (scripts/render-sample.sh); with "live", that and what the preview
# window qv-live needs (scripts/live.sh, scripts/make-docs.sh); without, all of that and
# everything the tests need as well.
#   scripts/install-deps.sh [render|live]
set -euo pipefail
render=(
  cmake g++ make pkg-config
  python3                                  # turns the person network's model files into C++ at build time
  libglew-dev                              # GL entry points
  libegl-dev libegl-mesa0 libgl1-mesa-dri  # headless EGL + llvmpipe
  libpng-dev                               # PNG in and out for the render tool
  ffmpeg                                   # video and image sequences in and out of qv-render
  frei0r-plugins-dev                       # frei0r.h for the frei0r filter
)
live=(
  libglfw3-dev libimgui-dev                # qv-live's window and control panel
  xvfb xauth                               # a virtual X server for qv-live's tests and screenshot
)
test=(
  libgtest-dev                             # tests
  glslang-tools                            # reference GLSL validator used by the tests
  clang libclang-rt-14-dev                 # sanitizer builds (ASan, UBSan, TSan) and the libFuzzer harness
  zip unzip                                # the Windows download archive and its check
  xdotool                                  # keys pressed in qv-live's window by its tests
  libx11-dev libgl-dev                     # X and GLX: the frei0r filter's GLX host test, qv-live's close-button test
  melt gstreamer1.0-tools                  # hosts of the frei0r filter's tests (ffmpeg is above)
  libmlt-dev                               # libmlt in-process: an editor's effect-list query beside a drawing instance
  kdenlive shotcut dbus-daemon dbus-bin dbus-x11  # the editors in the frei0r filter's editor tests (xvfb is above)
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad  # videoconvert, PNG, frei0r
  chromium nodejs                          # MediaPipe's own person segmentation, the person network's reference
  python3-skimage python3-matplotlib opencv-doc  # photos with and without people: that comparison, Quor Alpha's and the OBS tests
  libobs-dev obs-studio                    # the OBS module's headers, and OBS under Xvfb in its tests
)
# npm comes with some builds of nodejs (which then conflict with Debian's npm package): only
# when there is none.
if ! command -v npm >/dev/null 2>&1; then test+=(npm); fi
case ${1:-all} in
  render) exec "$(dirname "$0")/install-packages.sh" "${render[@]}" ;;
  live) exec "$(dirname "$0")/install-packages.sh" "${render[@]}" "${live[@]}" ;;
  all) exec "$(dirname "$0")/install-packages.sh" "${render[@]}" "${live[@]}" "${test[@]}" ;;
  *) echo "usage: install-deps.sh [render|live]" >&2; exit 2 ;;
esac

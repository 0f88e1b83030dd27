#!/usr/bin/env bash
# Writes the Linux download from a Linux build (build/, as scripts/test.sh makes it, or the
# folder given): dist/QuorVantor-<version>-linux-x86_64.tar.gz, one folder of that name holding
# quor_vantor.so (the frei0r filter), QuorVantor.so (the FFGL plug-in), Quor Alpha's
# quor_alpha.so and QuorAlpha.so likewise, all stripped of debugging information,
# LICENSE-MediaPipe.txt and NOTICE-MediaPipe.txt (the licence and README of Quor Alpha's model), README.txt (packaging/linux/README.txt with the version and the
# system packages filled in), LICENSE.txt, the editors' description files (editors/: Kdenlive's
# effect file and Shotcut's filter folder, packaging/editors/) and install-editors.sh, which puts
# them and the filter where Kdenlive and Shotcut look, and the OBS Studio module (obs/quor-vantor.so,
# which the same script installs for OBS with the plug-in beside it). The version is the CMake
# project version.
# Prints the archive's path last. Checked by scripts/check-linux-package.sh.
# The two libraries are built first when the build folder is configured and they are missing
# or out of date; a folder that is not configured gets the commands to run, in plain words.
#   scripts/package-linux.sh [BUILD_DIR]    (default build/)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}
case $build in /*) ;; *) build=$root/$build ;; esac
# What the two files need at run time (Debian and Ubuntu names): the libraries they link to,
# and Mesa's EGL and drivers. check-linux-package.sh holds the linked ones against readelf.
packages="libglew2.2 libegl1 libopengl0 libglx0 libegl-mesa0 libgl1-mesa-dri"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cat >&2 <<TEXT
package-linux: $build is not a configured build folder. Make one, then run this again:
  scripts/install-deps.sh
  cmake -S . -B ${1:-build} -DCMAKE_BUILD_TYPE=RelWithDebInfo
  scripts/package-linux.sh ${1:-}
TEXT
  exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package-linux: no project version in $build/CMakeCache.txt" >&2; exit 1; }
targets="quor_vantor QuorVantor quor_alpha QuorAlpha"
grep -q "^QV_OBS_PLUGIN_DIR:" "$build/CMakeCache.txt" && targets="$targets quor-vantor"
cmake --build "$build" -j"${QV_JOBS:-6}" --target $targets >/dev/null ||
  { echo "package-linux: building $targets in $build failed (run: cmake --build $build)" >&2; exit 1; }
for f in "$build/frei0r/quor_vantor.so" "$build/QuorVantor.so" "$build/frei0r/quor_alpha.so" "$build/QuorAlpha.so" \
  "$build/obs/quor-vantor.so"; do
  [ -f "$f" ] || { echo "package-linux: $f is missing: are frei0r.h and libobs-dev installed (scripts/install-deps.sh)?" >&2; exit 1; }
done

name=QuorVantor-$version-linux-x86_64
archive=$root/dist/$name.tar.gz
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
strip --strip-debug -o "$stage/$name/quor_vantor.so" "$build/frei0r/quor_vantor.so"
strip --strip-debug -o "$stage/$name/QuorVantor.so" "$build/QuorVantor.so"
strip --strip-debug -o "$stage/$name/quor_alpha.so" "$build/frei0r/quor_alpha.so"
strip --strip-debug -o "$stage/$name/QuorAlpha.so" "$build/QuorAlpha.so"
sed -e "s/@VERSION@/$version/g" -e "s/@PACKAGES@/$packages/g" packaging/linux/README.txt > "$stage/$name/README.txt"
cp LICENSE "$stage/$name/LICENSE.txt"
cp third_party/mediapipe_selfie_segmentation/LICENSE "$stage/$name/LICENSE-MediaPipe.txt"
cp third_party/mediapipe_selfie_segmentation/README.md "$stage/$name/NOTICE-MediaPipe.txt"
mkdir "$stage/$name/obs"
strip --strip-debug -o "$stage/$name/obs/quor-vantor.so" "$build/obs/quor-vantor.so"
mkdir -p "$stage/$name/editors/kdenlive" "$stage/$name/editors/shotcut"
cp packaging/editors/kdenlive/frei0r_*.xml packaging/editors/kdenlive/category.txt \
  packaging/editors/kdenlive/add-to-category.sh "$stage/$name/editors/kdenlive/"
cp -r packaging/editors/shotcut/* "$stage/$name/editors/shotcut/"
cp packaging/linux/install-editors.sh "$stage/$name/"
find "$stage/$name" -type d -exec chmod 755 {} +
find "$stage/$name" -type f -exec chmod 644 {} +
chmod 755 "$stage/$name/install-editors.sh" "$stage/$name/editors/kdenlive/add-to-category.sh"
mkdir -p "$root/dist"
rm -f "$archive"
# The same bytes for the same files: fixed owner, order and times.
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 -C "$stage" -czf "$archive" "$name"
tar -tvzf "$archive"
echo "package-linux: $archive"

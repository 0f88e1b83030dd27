#!/usr/bin/env bash
# Builds the Windows plug-in and frei0r filter (scripts/build-windows.sh) and writes the
# download: dist/QuorVantor-<version>-win64.zip with QuorVantor.dll, quor_vantor.dll,
# QuorAlpha.dll, quor_alpha.dll, LICENSE-MediaPipe.txt and NOTICE-MediaPipe.txt (the person
# network's model licence and README, Windows line ends),
# README.txt (the user README, packaging/windows/README.txt with the version filled in and
# the part on the editors' description files kept or dropped, Windows line ends),
# LICENSE.txt (the tree's LICENSE, Windows line ends) and, when packaging/editors/ exists,
# the editors' descriptions of the filters: kdenlive/*.xml and the folders shotcut/*/ (quor_vantor, quor_alpha).
# The version is the CMake project version (project() in CMakeLists.txt). Installs zip when
# missing. Prints the archive's path last.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-packages.sh zip unzip

scripts/build-windows.sh
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build-windows/CMakeCache.txt")
if [ -z "$version" ]; then
  echo "package-windows: no project version in build-windows/CMakeCache.txt" >&2
  exit 1
fi

name=QuorVantor-$version-win64
archive=$root/dist/$name.zip
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$root/build-windows/QuorVantor.dll" "$stage/QuorVantor.dll"
cp "$root/build-windows/frei0r/quor_vantor.dll" "$stage/quor_vantor.dll"
cp "$root/build-windows/QuorAlpha.dll" "$stage/QuorAlpha.dll"
cp "$root/build-windows/frei0r/quor_alpha.dll" "$stage/quor_alpha.dll"
editors=$root/packaging/editors
if [ -d "$editors" ]; then
  mkdir -p "$stage/kdenlive" "$stage/shotcut"
  cp "$editors"/kdenlive/*.xml "$stage/kdenlive/"
  cp -r "$editors"/shotcut/* "$stage/shotcut/"
  readme_parts=(-e '/^@NO_EDITORS@$/,/^@END@$/d' -e '/^@EDITORS@$/d' -e '/^@END@$/d')
else
  readme_parts=(-e '/^@EDITORS@$/,/^@END@$/d' -e '/^@NO_EDITORS@$/d' -e '/^@END@$/d')
fi
sed "${readme_parts[@]}" -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$root/packaging/windows/README.txt" >"$stage/README.txt"
sed -e 's/$/\r/' "$root/LICENSE" >"$stage/LICENSE.txt"
# Quor Alpha's person network: its model's licence, and its origin as the notice.
models=$root/third_party/mediapipe_selfie_segmentation
sed -e 's/$/\r/' "$models/LICENSE" >"$stage/LICENSE-MediaPipe.txt"
sed -e 's/$/\r/' "$models/README.md" >"$stage/NOTICE-MediaPipe.txt"
mkdir -p "$root/dist"
rm -f "$archive"
# -X: no extra file attributes (owner ids, times beyond the DOS ones); -r -D: the editors'
# folders' files, without entries for the folders themselves.
(cd "$stage" && zip -q -X -D -r "$archive" .)
unzip -l "$archive"
echo "package-windows: $archive"

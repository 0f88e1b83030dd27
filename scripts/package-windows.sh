#!/usr/bin/env bash
# Builds the Windows plug-in (scripts/build-windows.sh) and writes the download a VJ gets:
# dist/QuorVantor-<version>-win64.zip with QuorVantor.dll, README.txt (the user README,
# packaging/windows/README.txt with the version filled in, Windows line ends) and LICENSE.txt
# (the tree's LICENSE, Windows line ends).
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
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$root/packaging/windows/README.txt" >"$stage/README.txt"
sed -e 's/$/\r/' "$root/LICENSE" >"$stage/LICENSE.txt"
mkdir -p "$root/dist"
rm -f "$archive"
# -X: no extra file attributes (owner ids, times beyond the DOS ones); -j: no folders.
(cd "$stage" && zip -q -X -j "$archive" QuorVantor.dll README.txt LICENSE.txt)
unzip -l "$archive"
echo "package-windows: $archive"

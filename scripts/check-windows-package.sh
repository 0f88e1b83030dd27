#!/usr/bin/env bash
# Checks the archive scripts/package-windows.sh wrote: dist/QuorVantor-<version>-win64.zip
# for the project version of build-windows/, holding exactly QuorVantor.dll (the one built in
# build-windows/), README.txt (with that version and none of the developers' switches) and
# LICENSE.txt, and that the archive is sound.
set -euo pipefail
cd "$(dirname "$0")/.."
fail() {
  echo "check-windows-package: $*" >&2
  exit 1
}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
[ -n "$version" ] || fail "no project version in build-windows/CMakeCache.txt"
archive=dist/QuorVantor-$version-win64.zip
[ -f "$archive" ] || fail "$archive is missing"
unzip -tq "$archive" >/dev/null || fail "$archive does not test sound (unzip -t)"
# unzip -Z1 lists one entry name per line.
entries=$(unzip -Z1 "$archive" | sort | tr '\n' ' ')
[ "$entries" = "LICENSE.txt QuorVantor.dll README.txt " ] ||
  fail "$archive holds \"$entries\", expected exactly LICENSE.txt QuorVantor.dll README.txt"
unzip -p "$archive" QuorVantor.dll | cmp -s - build-windows/QuorVantor.dll ||
  fail "QuorVantor.dll in $archive is not build-windows/QuorVantor.dll"
unzip -p "$archive" README.txt | grep -q "Version $version\." || fail "README.txt does not name version $version"
# Switches for measuring the plug-in itself do nothing a VJ can see on Windows.
for switch in FX_PASS_TIMES FX_FULL_MAIN FX_PHYSICS_TAPS FX_DEMO_CLOCK; do
  if unzip -p "$archive" README.txt | grep -q "$switch"; then fail "README.txt mentions the developers' switch $switch"; fi
done
unzip -p "$archive" LICENSE.txt | grep -q "MIT License" || fail "LICENSE.txt is not the MIT licence"
unzip -l "$archive"
echo "check-windows-package: $archive holds QuorVantor.dll, README.txt and LICENSE.txt ($version)"

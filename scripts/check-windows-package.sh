#!/usr/bin/env bash
# Checks the archive scripts/package-windows.sh wrote: dist/QuorVantor-<version>-win64.zip
# for the project version of build-windows/, holding exactly QuorVantor.dll, quor_vantor.dll,
# QuorAlpha.dll and quor_alpha.dll (the ones built in build-windows/, their exports and imports
# checked again from the archive), README.txt (with that version, none of the developers'
# switches, no template marks left, naming both plug-ins and the model's licence), LICENSE.txt,
# LICENSE-MediaPipe.txt and NOTICE-MediaPipe.txt (the person network's model), plus, when packaging/editors/ exists, exactly the
# editors' description files (kdenlive/*.xml, shotcut/quor_vantor/...) as they are there;
# and that the archive is sound.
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
expected="LICENSE.txt QuorVantor.dll README.txt quor_vantor.dll QuorAlpha.dll quor_alpha.dll LICENSE-MediaPipe.txt NOTICE-MediaPipe.txt"
if [ -d packaging/editors ]; then
  expected="$expected $(cd packaging/editors && find kdenlive -maxdepth 1 -name '*.xml' -type f && find shotcut -type f)"
fi
expected=$(tr ' ' '\n' <<<"$expected" | sed '/^$/d' | sort | tr '\n' ' ')
[ "$entries" = "$expected" ] || fail "$archive holds \"$entries\", expected exactly \"$expected\""
unzip -p "$archive" QuorVantor.dll | cmp -s - build-windows/QuorVantor.dll ||
  fail "QuorVantor.dll in $archive is not build-windows/QuorVantor.dll"
for dll in QuorVantor.dll QuorAlpha.dll frei0r/quor_vantor.dll frei0r/quor_alpha.dll; do
  unzip -p "$archive" "$(basename "$dll")" | cmp -s - "build-windows/$dll" ||
    fail "$(basename "$dll") in $archive is not build-windows/$dll"
done
if [ -d packaging/editors ]; then
  for entry in $entries; do
    case $entry in kdenlive/* | shotcut/*)
      unzip -p "$archive" "$entry" | cmp -s - "packaging/editors/$entry" || fail "$entry in $archive is not packaging/editors/$entry" ;;
    esac
  done
fi
# The DLLs as unpacked: what they export and import (scripts/check-windows-dll.sh).
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
unzip -q "$archive" QuorVantor.dll quor_vantor.dll QuorAlpha.dll quor_alpha.dll -d "$unpacked"
for dll in QuorVantor.dll QuorAlpha.dll; do
  scripts/check-windows-dll.sh "$unpacked/$dll" "plugMain SetLogCallback" \
    "kernel32.dll msvcrt.dll opengl32.dll user32.dll gdi32.dll advapi32.dll shell32.dll api-ms-win-*" >/dev/null ||
    fail "$dll exports or imports something else"
done
for dll in quor_vantor.dll quor_alpha.dll; do
  scripts/check-windows-dll.sh "$unpacked/$dll" \
    "f0r_construct f0r_deinit f0r_destruct f0r_get_param_info f0r_get_param_value f0r_get_plugin_info f0r_init f0r_set_param_value f0r_update f0r_update2" \
    "kernel32.dll user32.dll gdi32.dll msvcrt.dll opengl32.dll" >/dev/null ||
    fail "$dll exports or imports something else"
done
unzip -p "$archive" README.txt | grep -q "Version $version\." || fail "README.txt does not name version $version"
# Switches for measuring the plug-in itself do nothing a VJ can see on Windows.
for switch in FX_PASS_TIMES FX_FULL_MAIN FX_PHYSICS_TAPS FX_DEMO_CLOCK; do
  if unzip -p "$archive" README.txt | grep -q "$switch"; then fail "README.txt mentions the developers' switch $switch"; fi
done
if unzip -p "$archive" README.txt | grep -q "@"; then fail "README.txt has a template mark left (@...@)"; fi
unzip -p "$archive" README.txt | grep -q 'lib\\frei0r-1' || fail "README.txt does not say where quor_vantor.dll goes"
if [ -d packaging/editors ]; then
  unzip -p "$archive" README.txt | grep -q 'shotcut\\quor_vantor' || fail "README.txt does not say where the editors' files go"
fi
unzip -p "$archive" LICENSE.txt | grep -q "MIT License" || fail "LICENSE.txt is not the MIT licence"
unzip -p "$archive" LICENSE-MediaPipe.txt | tr -d '\r' | cmp -s - third_party/mediapipe_selfie_segmentation/LICENSE ||
  fail "LICENSE-MediaPipe.txt is not the model's licence (third_party/mediapipe_selfie_segmentation/LICENSE)"
unzip -p "$archive" NOTICE-MediaPipe.txt | tr -d '\r' | cmp -s - third_party/mediapipe_selfie_segmentation/README.md ||
  fail "NOTICE-MediaPipe.txt is not the model's README (third_party/mediapipe_selfie_segmentation/README.md)"
for named in QuorAlpha.dll quor_alpha.dll LICENSE-MediaPipe.txt "Apache License"; do
  unzip -p "$archive" README.txt | grep -q "$named" || fail "README.txt does not name $named"
done
unzip -l "$archive"
echo "check-windows-package: $archive holds $entries($version)"

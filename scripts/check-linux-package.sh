#!/usr/bin/env bash
# Checks the archive scripts/package-linux.sh wrote: dist/QuorVantor-<version>-linux-x86_64.tar.gz
# for the project version of build/ holds exactly one folder of that name with quor_vantor.so,
# QuorVantor.so, quor_alpha.so, QuorAlpha.so, README.txt (with that version, naming Quor Alpha's
# files and its model's licence), LICENSE.txt, LICENSE-MediaPipe.txt and NOTICE-MediaPipe.txt
# (Quor Alpha's model: its licence and README as the tree has them), the editors' description files
# (equal to packaging/editors/) and install-editors.sh; the two libraries export only
# their hosts' entry points; every library they link to comes from a package README.txt tells
# the user to install (or from the C and C++ runtimes every system has); and the unpacked filter
# works: ffmpeg loads it from the folder through FREI0R_PATH and filters two frames; and
# install-editors.sh, run for a made-up home folder, puts the filter, Kdenlive's files (Kdenlive's
# effect in its group) and the OBS module's folder there and, with --uninstall, takes them away
# again, with the presets Shotcut wrote for the filter. The OBS module links libobs, which OBS
# itself brings.
#   scripts/check-linux-package.sh [BUILD_DIR]    (default build/, as for package-linux.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
fail() {
  echo "check-linux-package: $*" >&2
  exit 1
}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt (run scripts/package-linux.sh first)"
name=QuorVantor-$version-linux-x86_64
archive=dist/$name.tar.gz
[ -f "$archive" ] || fail "$archive is missing"
entries=$(tar -tzf "$archive" | sort | tr '\n' ' ')
expected="$name/ $name/LICENSE.txt $name/QuorVantor.so $name/README.txt $name/editors/ $name/editors/kdenlive/ \
$name/editors/kdenlive/add-to-category.sh $name/editors/kdenlive/category.txt $name/editors/kdenlive/frei0r_quor_alpha.xml \
$name/editors/kdenlive/frei0r_quor_vantor.xml $name/editors/shotcut/ $name/editors/shotcut/quor_alpha/ \
$name/editors/shotcut/quor_alpha/meta.qml $name/editors/shotcut/quor_alpha/ui.qml $name/editors/shotcut/quor_vantor/ \
$name/editors/shotcut/quor_vantor/meta.qml $name/editors/shotcut/quor_vantor/ui.qml $name/install-editors.sh $name/obs/ \
$name/obs/quor-vantor.so $name/quor_vantor.so \
$name/QuorAlpha.so $name/quor_alpha.so $name/LICENSE-MediaPipe.txt $name/NOTICE-MediaPipe.txt "
expected=$(tr ' ' '\n' <<<"$expected" | sed '/^$/d' | sort | tr '\n' ' ')
[ "$entries" = "$expected" ] || fail "$archive holds \"$entries\", expected \"$expected\""
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -xzf "$archive" -C "$work"
dir=$work/$name

grep -q "Version $version\." "$dir/README.txt" || fail "README.txt does not name version $version"
grep -q "@" "$dir/README.txt" && fail "README.txt has an unfilled @...@ field"
grep -q "MIT License" "$dir/LICENSE.txt" || fail "LICENSE.txt is not the MIT licence"
cmp -s "$dir/LICENSE-MediaPipe.txt" third_party/mediapipe_selfie_segmentation/LICENSE ||
  fail "LICENSE-MediaPipe.txt is not the model's licence (third_party/mediapipe_selfie_segmentation/LICENSE)"
cmp -s "$dir/NOTICE-MediaPipe.txt" third_party/mediapipe_selfie_segmentation/README.md ||
  fail "NOTICE-MediaPipe.txt is not the model's README (third_party/mediapipe_selfie_segmentation/README.md)"
for named in QuorAlpha.so quor_alpha.so LICENSE-MediaPipe.txt "Apache License"; do
  grep -q "$named" "$dir/README.txt" || fail "README.txt does not name $named"
done

exports() { nm -D --defined-only "$1" | awk '{print $3}' | sort | tr '\n' ' '; }
for plugin in QuorVantor.so QuorAlpha.so; do
  [ "$(exports "$dir/$plugin")" = "SetLogCallback plugMain " ] || fail "$plugin exports $(exports "$dir/$plugin")"
done
for filter in quor_vantor.so quor_alpha.so; do
  [ -n "$(exports "$dir/$filter")" ] || fail "$filter exports nothing"
  for symbol in $(exports "$dir/$filter"); do
    case $symbol in f0r_*) ;; *) fail "$filter exports $symbol" ;; esac
  done
done
for symbol in $(exports "$dir/obs/quor-vantor.so"); do
  case $symbol in obs_module_*) ;; *) fail "obs/quor-vantor.so exports $symbol" ;; esac
done

# Every linked library: its Debian package must be on README.txt's install line.
install_line=$(grep "apt-get install" "$dir/README.txt")
for lib in "$dir/quor_vantor.so" "$dir/QuorVantor.so" "$dir/quor_alpha.so" "$dir/QuorAlpha.so" "$dir/obs/quor-vantor.so"; do
  for needed in $(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    case $needed in libc.so.* | libm.so.* | ld-linux-* | libstdc++.so.* | libgcc_s.so.*) continue ;; esac
    case $(basename "$lib"):$needed in quor-vantor.so:libobs.so.*) continue ;; esac  # OBS's own
    path=$(ldd "$lib" | awk -v n="$needed" '$1 == n {print $3}')
    [ -n "$path" ] || fail "$(basename "$lib") needs $needed, which is not installed here"
    package=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null || true)
    package=${package%%:*}
    [ -n "$package" ] || fail "no Debian package owns $path ($needed)"
    echo "$install_line" | grep -qw -- "$package" || fail "$(basename "$lib") needs $needed from $package, not in README.txt"
  done
done

# The unpacked filter in a real host.
ffmpeg -v error -f lavfi -i "testsrc2=size=64x48:rate=25,format=rgba" -frames:v 2 "$work/in-%d.png"
FREI0R_PATH=$dir ffmpeg -v error -f lavfi -i "testsrc2=size=64x48:rate=25,format=rgba" -frames:v 2 \
  -vf "frei0r=quor_vantor:Thermal" "$work/out-%d.png" || fail "ffmpeg cannot filter with the unpacked quor_vantor.so"
cmp -s "$work/in-2.png" "$work/out-2.png" && fail "the unpacked filter left the frame unchanged"
# Quor Alpha's filter too, chained before Quor Vantor's as the README shows: the keyer's Matte
# output is opaque, so its frames differ from the input's (a test pattern has no alpha to keep).
FREI0R_PATH=$dir ffmpeg -v error -f lavfi -i "testsrc2=size=64x48:rate=25,format=rgba" -frames:v 2 \
  -vf "frei0r=quor_alpha:Matte,frei0r=quor_vantor:Thermal" "$work/chain-%d.png" ||
  fail "ffmpeg cannot chain the unpacked quor_alpha.so and quor_vantor.so"
cmp -s "$work/out-2.png" "$work/chain-2.png" && fail "the unpacked quor_alpha.so left the frame unchanged"
# The editors' files as the tree has them, and install-editors.sh in a made-up home, with a
# made-up Shotcut filters folder.
for f in kdenlive/frei0r_quor_vantor.xml kdenlive/frei0r_quor_alpha.xml kdenlive/category.txt kdenlive/add-to-category.sh \
  shotcut/quor_vantor/meta.qml shotcut/quor_vantor/ui.qml shotcut/quor_alpha/meta.qml shotcut/quor_alpha/ui.qml; do
  cmp -s "$dir/editors/$f" "packaging/editors/$f" || fail "editors/$f differs from packaging/editors/$f"
done
home=$work/home
mkdir -p "$home/shotcut-filters"
HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config "$dir/install-editors.sh" --yes --shotcut-filters "$home/shotcut-filters" \
  > "$work/install.log" ||
  fail "install-editors.sh failed: $(cat "$work/install.log")"
cmp -s "$home/.frei0r-1/lib/quor_vantor.so" "$dir/quor_vantor.so" || fail "install-editors.sh did not install the filter"
cmp -s "$home/.local/share/kdenlive/effects/frei0r_quor_vantor.xml" "$dir/editors/kdenlive/frei0r_quor_vantor.xml" ||
  fail "install-editors.sh did not install Kdenlive's description"
diff -r "$home/shotcut-filters/quor_vantor" "$dir/editors/shotcut/quor_vantor" > /dev/null ||
  fail "install-editors.sh did not install Shotcut's filter folder"
obs_dir=$home/.config/obs-studio/plugins/quor-vantor
cmp -s "$obs_dir/bin/64bit/quor-vantor.so" "$dir/obs/quor-vantor.so" || fail "install-editors.sh did not install the OBS module"
cmp -s "$obs_dir/bin/64bit/QuorVantor.so" "$dir/QuorVantor.so" || fail "install-editors.sh did not put QuorVantor.so beside the OBS module"
[ -d "$obs_dir/data" ] || fail "install-editors.sh made no data/ folder for the OBS module"
if [ -f /usr/share/kdenlive/kdenliveeffectscategory.rc ]; then
  grep -q 'list="frei0r.quor_vantor,' "$home/.local/share/kdenlive/kdenliveeffectscategory.rc" ||
    fail "install-editors.sh did not put the effect into Kdenlive's group"
fi
# The presets Shotcut writes when the filter is first added go too.
mkdir -p "$home/.local/share/Meltytech/Shotcut/presets/frei0r.quor_vantor"
: > "$home/.local/share/Meltytech/Shotcut/presets/frei0r.quor_vantor/Thermal%20camera"
HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config "$dir/install-editors.sh" --uninstall --yes \
  --shotcut-filters "$home/shotcut-filters" > /dev/null ||
  fail "install-editors.sh --uninstall failed"
left=$(find "$home" -type f)
[ -z "$left" ] || fail "install-editors.sh --uninstall left $left"
[ -d "$obs_dir" ] && fail "install-editors.sh --uninstall left $obs_dir"
tar -tvzf "$archive"
echo "check-linux-package: $archive holds the filters, the plug-ins (Quor Vantor and Quor Alpha), the editors' files, the OBS module, README.txt and the licences ($version)"

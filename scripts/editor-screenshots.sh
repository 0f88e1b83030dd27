#!/usr/bin/env bash
# Takes README.md's two editor pictures under a virtual X server: Debian's Kdenlive and Shotcut,
# each with a project that puts Quor Vantor (the look "Sculpture") on our keyed sample performer,
# the clip picked and the effect's panel open: docs/editor-kdenlive.jpg, docs/editor-shotcut.jpg.
# The editors run as in tests/editors/editors_test.sh: own HOME and TMPDIR, our files in the
# user's Kdenlive folder and beside a copy of Shotcut's filters, nothing written outside a
# temporary folder. Installs what it needs, builds the filter first.
#   scripts/editor-screenshots.sh [kdenlive|shotcut]   (both without)
set -euo pipefail
only=${1:-}
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh live
scripts/install-packages.sh kdenlive shotcut dbus-daemon dbus-bin xdotool
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j"$(nproc)" --target quor_vantor qv-frei0r-frames
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export FREI0R_PATH=$root/build/frei0r:/usr/lib/frei0r-1
width=320 height=240 frames=250 fps=25
mkdir -p "$work/clip"
build/tests/frei0r/qv-frei0r-frames sample "$work/clip" $width $height $frames $fps
# The look "Sculpture": Palette "Thermal", Scope "Person", Studio 3D 1, Volume 3D 0.6, Inertia 2.
parameters='<property name="0">Thermal</property><property name="18">Person</property><property name="11">1</property><property name="5">0.6</property><property name="17">1</property>'
profile="s|96x64 25 fps|${width}x$height 25 fps|; s|width=\"96\" height=\"64\"|width=\"$width\" height=\"$height\"|; s|display_aspect_num=\"3\" display_aspect_den=\"2\"|display_aspect_num=\"4\" display_aspect_den=\"3\"|"
length="s|out=\"7\"|out=\"$((frames - 1))\"|g; s|<property name=\"length\">8<|<property name=\"length\">$frames<|g"

editor_seconds=180
source tests/editors/editor_session.sh

if [ "$only" != shotcut ]; then
# Kdenlive: the description in the user's effects folder, and the effect in Kdenlive's group
# "Stylize" (install-editors.sh does the same).
k=$work/kdenlive
mkdir -p "$k/home/.local/share/kdenlive/effects"
cp packaging/editors/kdenlive/frei0r_quor_vantor.xml "$k/home/.local/share/kdenlive/effects/"
packaging/editors/kdenlive/add-to-category.sh /usr/share/kdenlive/kdenliveeffectscategory.rc \
  > "$k/home/.local/share/kdenlive/kdenliveeffectscategory.rc"
sed -e "s|@ROOT@|$k|" -e "s|@CLIP@|$work/clip/%04d.png|" -e "s|@PARAMETERS@|$parameters|" -e "$profile" -e "$length" \
  tests/editors/project.kdenlive.in > "$k/project.kdenlive"
cat > "$k/steps.sh" << 'STEPS'
kdenlive "$PWD/project.kdenlive" > kdenlive.log 2>&1 &
pid=$!
sleep 40
# The whole screen (its first window may open smaller), the clip on track V1, the effect
# stack, the playhead into the clip.
for window in $(xdotool search --onlyvisible --class kdenlive); do xdotool windowmove $window 0 0 windowsize $window 1280 800; done
sleep 3
for spot in "200 665" "1042 752" "240 527"; do xdotool mousemove $spot click 1; sleep 3; done
xdotool mousemove 1270 790
sleep 8
ffmpeg -v error -f x11grab -video_size 1280x800 -i "$DISPLAY" -frames:v 1 -y screen.png
stop $pid
STEPS
in_editor kdenlive dbus-run-session bash steps.sh > /dev/null 2>&1 || true
fi

if [ "$only" != kdenlive ]; then
# Shotcut: a prefix with a copy of its executable, Debian's share tree and our filter folder.
s=$work/shotcut
prefix=$s/prefix
mkdir -p "$prefix/bin" "$prefix/share/shotcut/qml/filters"
cp "$(command -v shotcut)" "$prefix/bin/"
for entry in /usr/share/shotcut/*; do [ "${entry##*/}" = qml ] || ln -s "$entry" "$prefix/share/shotcut/"; done
for entry in /usr/share/shotcut/qml/*; do [ "${entry##*/}" = filters ] || ln -s "$entry" "$prefix/share/shotcut/qml/"; done
ln -s /usr/share/shotcut/qml/filters/* "$prefix/share/shotcut/qml/filters/"
cp -r packaging/editors/shotcut/quor_vantor "$prefix/share/shotcut/qml/filters/"
sed -e "s|@CLIP@|$work/clip/%04d.png|" -e "s|@PARAMETERS@|$parameters|" -e "$profile" -e "$length" \
  tests/editors/project.shotcut.mlt.in > "$s/project.mlt"
cat > "$s/steps.sh" << 'STEPS'
prefix/bin/shotcut --appdata "$PWD/appdata" --noupgrade "$PWD/project.mlt" > shotcut.log 2>&1 &
pid=$!
sleep 20
# Zoom to fit, the clip, the Filters tab, our filter; the playhead into the clip.
for spot in "933 454" "250 575" "103 397" "108 165" "400 480"; do xdotool mousemove $spot click 1; sleep 3; done
xdotool mousemove 1270 790
sleep 8
ffmpeg -v error -f x11grab -video_size 1280x800 -i "$DISPLAY" -frames:v 1 -y screen.png
stop $pid
STEPS
in_editor shotcut bash steps.sh > /dev/null 2>&1 || true
fi

# Small JPEGs: docs/ holds at most 2 MB of pictures (scripts/make-docs.sh).
for editor in ${only:-kdenlive shotcut}; do
  [ -f "$work/$editor/screen.png" ] || { echo "editor-screenshots: no picture of $editor" >&2; exit 1; }
  # Shotcut's window is 690 pixels high on the 800 of the screen; Kdenlive's fills it.
  height=800
  [ $editor = shotcut ] && height=690
  ffmpeg -v error -y -i "$work/$editor/screen.png" -vf "crop=1280:$height:0:0,scale=800:-2" -q:v 7 "docs/editor-$editor.jpg"
  echo "editor-screenshots: docs/editor-$editor.jpg ($(stat -c %s "docs/editor-$editor.jpg") bytes)"
done

#!/usr/bin/env bash
# Proves that Debian's Kdenlive and Shotcut take the filter with the description files we ship
# (packaging/editors/), and that their projects draw the effect's own pictures:
# - Kdenlive (Xvfb, a D-Bus session) opens a project that sets options and sliders (Palette
#   "Night", Motion Mode "Motion", Blur 10 as Shotcut saves it, 0.833333, Studio 3D 1): its log shows our description parsed
#   with all 22 parameters and no "Unknown type", "Failed to parse", "plugin not available" or
#   missing-effect line for it; saved again by Kdenlive itself (its file_save action over D-Bus),
#   the project holds all 22 parameters by index.
# - Shotcut (Xvfb, the filter folder beside a copy of Debian's) lists the filter ("added
#   filter"), and its panel, opened on the clip, shows the project's settings: its picture must
#   match the committed one (SSIM 0.99 or more: an error in ui.qml leaves the panel empty or its
#   controls at 0, at about 0.96, and Shotcut logs nothing), and its Blur field alone must match
#   too (SSIM 0.97: "10.0 px", where a value cut instead of rounded shows "9.9"). Saved again by
#   Shotcut (Ctrl+S). And added by Shotcut itself (found by the search word "thermal"), the
#   filter gets every control at the filter's default, the presets folder README.md's six looks,
#   and its preset box lists them at once (opened, it must show a list: the region below it
#   changes, SSIM under 0.9 against the closed box).
# - Quor Alpha's files too (when its plug-in is given): Kdenlive parses its description with all
#   7 parameters and no complaint, Shotcut lists it (rows of the same checks as Quor Vantor's).
#   And the chain a user builds (a photo's clip with Quor Alpha first, then Quor Vantor with
#   Scope "Person"), opened and saved by each editor.
# - The saved projects, rendered by melt, give frames equal to qv-render's of the same clip and
#   controls (the chain: qv-render with QuorAlpha.so, then with QuorVantor.so on its frames).
# Every editor run has its own HOME, TMPDIR and X display, and a time limit.
#   editors_test.sh SOURCE_DIR FILTER_DIR QV_RENDER QV_FREI0R_FRAMES [QUOR_ALPHA_SO QUOR_VANTOR_SO]
set -uo pipefail
source_dir=$(cd "$1" && pwd) filter_dir=$(cd "$2" && pwd) qv_render=$(realpath "$3") frames_tool=$(realpath "$4")
alpha_plugin=${5:+$(realpath "$5")} vantor_plugin=${6:+$(realpath "$6")}
photo=/usr/lib/python3/dist-packages/skimage/data/astronaut.png
if [ -n "$alpha_plugin" ] && [ ! -f "$photo" ]; then
  echo "$photo is missing (python3-skimage; scripts/install-deps.sh installs it)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
for tool in kdenlive shotcut melt xvfb-run dbus-run-session dbus-send xdotool ffmpeg; do
  if ! command -v "$tool" > /dev/null; then
    echo "$tool is not installed (scripts/install-deps.sh installs it)"
    [ "${CI:-}" = true ] && exit 1
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
editors=$source_dir/packaging/editors
# Ours first; Debian's frei0r filters too, for the editors' own track compositing.
export FREI0R_PATH=$filter_dir:/usr/lib/frei0r-1
width=96 height=64 frames=8 fps=25
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# The clip (ffmpeg's moving test pattern) and qv-render's frames of it with the projects' controls.
mkdir -p "$work/clip"
ffmpeg -v error -f lavfi -i "testsrc2=size=${width}x${height}:rate=$fps,format=rgba" -frames:v $frames \
  -start_number 0 "$work/clip/%04d.png" || exit 1
"$qv_render" --input "$work/clip/%04d.png" --fps $fps --frames-dir "$work/reference" --no-progress \
  --param Palette=Night --param Motion_Mode=Motion --param Blur=9.999996 --param Studio_3D=1 > "$work/render.log" 2>&1 ||
  { cat "$work/render.log"; exit 1; }
"$qv_render" --input "$work/clip/%04d.png" --fps $fps --frames-dir "$work/defaults" --no-progress > "$work/render.log" 2>&1 ||
  { cat "$work/render.log"; exit 1; }
# The same controls as MLT properties by index: Blur 10 of 12 as Shotcut keeps it, with six
# digits (0.833333, which the filter takes for 9.999996).
parameters='<property name="0">Night</property><property name="1">0.833333</property><property name="7">Motion</property><property name="11">1</property>'
# The chain: a clip of the photo (a person), Quor Alpha at its defaults, then Quor Vantor with
# Scope "Person" (its parameter 18); qv-render draws it as a host chains two effects.
chain_parameters='<property name="18">Person</property>'
if [ -n "$alpha_plugin" ]; then
  mkdir -p "$work/people"
  ffmpeg -v error -loop 1 -i "$photo" -vf "crop=512:341:0:40,scale=${width}:${height},format=rgba" -frames:v $frames \
    -start_number 0 "$work/people/%04d.png" || exit 1
  "$qv_render" --plugin "$alpha_plugin" --input "$work/people/%04d.png" --fps $fps --frames-dir "$work/keyed" \
    --no-progress > "$work/render.log" 2>&1 || { cat "$work/render.log"; exit 1; }
  "$qv_render" --plugin "$vantor_plugin" --input "$work/keyed/frame_%04d.png" --fps $fps --frames-dir "$work/chained" \
    --no-progress --param Scope=Person > "$work/render.log" 2>&1 || { cat "$work/render.log"; exit 1; }
  # Kdenlive lays every track over its black track: the chain over opaque black, as ffmpeg's
  # overlay lays it.
  mkdir -p "$work/chained-over-black"
  ffmpeg -v error -f lavfi -i "color=black:size=${width}x${height}:rate=$fps,format=rgba" -framerate $fps -start_number 0 \
    -i "$work/chained/frame_%04d.png" -filter_complex "[0][1]overlay=shortest=1:format=auto,format=rgba" -frames:v $frames \
    -start_number 0 "$work/chained-over-black/frame_%04d.png" || exit 1
fi
# The filters whose files the editors get: MLT service, Kdenlive's parameter count, Shotcut's name
# (Quor Vantor's project uses the first, the chain's both).
filters="frei0r.quor_vantor 22 Quor Vantor"
[ -n "$alpha_plugin" ] && filters="$filters
frei0r.quor_alpha 7 Quor Alpha"

source "$source_dir/tests/editors/editor_session.sh"

# render_project NAME PROJECT [REFERENCE]: melt renders the saved project; its frames against
# qv-render's (REFERENCE: the folder of them, "reference" by default).
render_project() {
  local name=$1 project=$2 reference=$work/${3:-reference} out=$work/$1/frames
  mkdir -p "$out"
  # Under X: the editors' projects composite tracks with MLT's Qt transitions.
  timeout 120 xvfb-run -a melt -silent "$project" in=0 out=$((frames - 1)) \
    -consumer "avformat:$out/%04d.png" vcodec=png pix_fmt=rgba start_number=0 real_time=-1 < /dev/null 2>&1 |
    grep -v -e LADSPA -e "^$" -e XDG_RUNTIME_DIR
  if "$frames_tool" compare "$reference" frame_%04d.png "$out" %04d.png $frames 0 > "$work/$name.compare.log"; then
    echo "ok   $name: melt renders the editor's project as qv-render draws it"
  else
    fail "$name: melt's frames of the editor's project differ from qv-render's"
    cat "$work/$name.compare.log"
  fi
}

# --- Kdenlive --------------------------------------------------------------------------------
k=$work/kdenlive
mkdir -p "$k/home/.local/share/kdenlive/effects"
while read -r service _; do
  cp "$editors/kdenlive/frei0r_${service#frei0r.}.xml" "$k/home/.local/share/kdenlive/effects/"
done <<< "$filters"
sed -e "s|@ROOT@|$k|" -e "s|@CLIP@|$work/clip/%04d.png|" -e "s|@PARAMETERS@|$parameters|" \
  "$source_dir/tests/editors/project.kdenlive.in" > "$k/project.kdenlive"
cat > "$work/kdenlive-steps.sh" << 'STEPS'
QT_LOGGING_RULES="default.debug=true" kdenlive "$PWD/project.kdenlive" > kdenlive.log 2>&1 &
pid=$!
for _ in $(seq 90); do grep -q 'END parsing of  "frei0r.quor_vantor"' kdenlive.log && break; sleep 1; done
sleep 3
service=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames |
  grep -o 'org.kde.kdenlive-[0-9]*' | head -1)
before=$(stat -c %Y.%s project.kdenlive)
dbus-send --session --print-reply --dest="$service" /kdenlive/MainWindow_1 org.kde.KMainWindow.activateAction \
  string:file_save > save.log 2>&1
for _ in $(seq 20); do [ "$(stat -c %Y.%s project.kdenlive)" != "$before" ] && break; sleep 1; done
sleep 1
stop $pid
STEPS
# kdenlive_parsed NAME LOG FILTERS: Kdenlive parsed each filter's description (it does so for
# the effects of the project it opens) with all its parameters, and complained of nothing.
kdenlive_parsed() {
  local name=$1 log=$2 service count bad
  while read -r service count _; do
    if grep -q "END parsing of  \"$service\" . Number of found parameters $count\$" "$log" &&
      grep -q "XML parsing of  \"$service\" . found $count parameters\$" "$log"; then
      echo "ok   $name: the description of $service parsed with $count parameters"
    else
      fail "$name: no line of the description of $service parsed with $count parameters"
      grep -i -e "${service#frei0r.}" "$log" | head -20
    fi
    bad=$(grep -e "Failed to parse.*${service#frei0r.}" -e "plugin not available: \"$service\"" "$log")
    [ -z "$bad" ] && echo "ok   $name: no parse failure or unavailable plug-in for $service" || fail "$name: $bad"
  done <<< "$3"
  bad=$(grep -e "Unknown type" -e "Missing effect" -e "will be removed from project" "$log")
  [ -z "$bad" ] && echo "ok   $name: no unknown type or missing effect" || fail "$name: $bad"
}
in_editor kdenlive dbus-run-session bash ../kdenlive-steps.sh > /dev/null 2>&1
kdenlive_parsed kdenlive "$k/kdenlive.log" "$(head -1 <<< "$filters")"
saved=$(grep -c '<property name="\([0-9]\|1[0-9]\|2[01]\)">' "$k/project.kdenlive")
if grep -q 'name="kdenlive_id">frei0r.quor_vantor<' "$k/project.kdenlive" && [ "$saved" -eq 22 ]; then
  echo "ok   kdenlive: saved the project with all 22 parameters by index"
  render_project kdenlive "$k/project.kdenlive"
else
  fail "kdenlive: the project it saved holds $saved of 22 parameters"
  cat "$k/save.log"
fi

# The chain in Kdenlive: opened, saved, rendered.
if [ -n "$alpha_plugin" ]; then
  c=$work/kdenlive-chain
  mkdir -p "$c/home/.local/share/kdenlive"
  cp -r "$k/home/.local/share/kdenlive/effects" "$c/home/.local/share/kdenlive/"
  sed -e "s|@ROOT@|$c|" -e "s|@CLIP@|$work/people/%04d.png|" -e "s|@PARAMETERS@|$chain_parameters|" -e "s|@ALPHA_PARAMETERS@||" \
    "$source_dir/tests/editors/chain.kdenlive.in" > "$c/project.kdenlive"
  in_editor kdenlive-chain dbus-run-session bash ../kdenlive-steps.sh > /dev/null 2>&1
  kdenlive_parsed kdenlive-chain "$c/kdenlive.log" "$filters"
  order=$(sed -n 's/.*name="kdenlive_id">\(frei0r.quor_[a-z]*\)<.*/\1/p' "$c/project.kdenlive" | tr '\n' ' ')
  if [ "$order" = "frei0r.quor_alpha frei0r.quor_vantor " ] && ! cmp -s "$c/project.kdenlive" <(
    sed -e "s|@ROOT@|$c|" -e "s|@CLIP@|$work/people/%04d.png|" -e "s|@PARAMETERS@|$chain_parameters|" -e "s|@ALPHA_PARAMETERS@||" \
      "$source_dir/tests/editors/chain.kdenlive.in"); then
    echo "ok   kdenlive: saved the chain, Quor Alpha before Quor Vantor"
    render_project kdenlive-chain "$c/project.kdenlive" chained-over-black
  else
    fail "kdenlive: the chain's project was not saved with both filters in order (\"$order\")"
  fi
fi

# --- Shotcut ---------------------------------------------------------------------------------
# Shotcut reads filters only from <its folder>/../share/shotcut/qml/filters: a prefix with a
# copy of its executable (it finds its folder through /proc/self/exe, so not a symlink), Debian's
# share tree linked in, and our folder among Debian's filters.
s=$work/shotcut
prefix=$s/prefix
mkdir -p "$prefix/bin" "$prefix/share/shotcut/qml/filters"
cp "$(command -v shotcut)" "$prefix/bin/"
for entry in /usr/share/shotcut/*; do [ "${entry##*/}" = qml ] || ln -s "$entry" "$prefix/share/shotcut/"; done
for entry in /usr/share/shotcut/qml/*; do [ "${entry##*/}" = filters ] || ln -s "$entry" "$prefix/share/shotcut/qml/"; done
ln -s /usr/share/shotcut/qml/filters/* "$prefix/share/shotcut/qml/filters/"
while read -r service _; do cp -r "$editors/shotcut/${service#frei0r.}" "$prefix/share/shotcut/qml/filters/"; done <<< "$filters"
sed -e "s|@CLIP@|$work/clip/%04d.png|" -e "s|@PARAMETERS@|$parameters|" \
  "$source_dir/tests/editors/project.shotcut.mlt.in" > "$s/project.mlt"
export SHOTCUT=$prefix/bin/shotcut
cat > "$s/steps.sh" << 'STEPS'
"$SHOTCUT" --appdata "$PWD/appdata" --noupgrade "$PWD/project.mlt" > shotcut.log 2>&1 &
pid=$!
for _ in $(seq 60); do grep -q 'added filter "Quor Vantor"' appdata/shotcut-log.txt 2> /dev/null && break; sleep 1; done
sleep 8
# Zoom the timeline to fit, pick the clip, show the Filters tab, pick our filter: its panel.
for spot in "933 454" "250 575" "103 397" "108 165"; do xdotool mousemove $spot click 1; sleep 2; done
xdotool mousemove 1200 780
sleep 3
ffmpeg -v error -f x11grab -video_size 1280x800 -i "$DISPLAY" -frames:v 1 -vf crop=340:240:262:130 -y panel.png
xdotool key ctrl+s
sleep 3
stop $pid
STEPS
in_editor shotcut bash steps.sh > /dev/null 2>&1
while read -r _ _ name; do
  if grep -q "added filter \"$name\"" "$s/appdata/shotcut-log.txt" 2> /dev/null; then
    echo "ok   shotcut: lists the filter \"$name\""
  else
    fail "shotcut: does not list the filter \"$name\""
    grep -i quor "$s/appdata/shotcut-log.txt" 2> /dev/null | head
  fi
done <<< "$filters"
# The panels are compared without their right edge: Qt's transient scroll bar there is drawn
# half faded or not at all, depending on when the screenshot comes (seen under load).
panel_ssim="[0]crop=328:240:0:0[a];[1]crop=328:240:0:0[b];[a][b]ssim"
ssim=$(ffmpeg -hide_banner -i "$s/panel.png" -i "$source_dir/tests/editors/shotcut_panel.png" -lavfi "$panel_ssim" -f null - 2>&1 |
  sed -n 's/.*All:\([0-9.]*\).*/\1/p')
if [ -n "$ssim" ] && awk -v s="$ssim" 'BEGIN { exit !(s >= 0.99) }'; then
  echo "ok   shotcut: the panel shows the project's settings (SSIM $ssim against tests/editors/shotcut_panel.png)"
else
  fail "shotcut: the panel differs from tests/editors/shotcut_panel.png (SSIM ${ssim:-none}); its picture: $s/panel.png"
fi
[ -n "${QV_KEEP_PANEL:-}" ] && cp "$s/panel.png" "$QV_KEEP_PANEL"
# The Blur field alone: its value and unit.
blur_field="crop=200:18:100:96"
ssim=$(ffmpeg -hide_banner -i "$s/panel.png" -i "$source_dir/tests/editors/shotcut_panel.png" \
  -lavfi "[0]$blur_field[a];[1]$blur_field[b];[a][b]ssim" -f null - 2>&1 | sed -n 's/.*All:\([0-9.]*\).*/\1/p')
if [ -n "$ssim" ] && awk -v s="$ssim" 'BEGIN { exit !(s >= 0.97) }'; then
  echo "ok   shotcut: the Blur field shows the project's 10 px (SSIM $ssim)"
else
  fail "shotcut: the Blur field differs from tests/editors/shotcut_panel.png's (SSIM ${ssim:-none}); its picture: $s/panel.png"
fi
if grep -q '<property name="mlt_service">frei0r.quor_vantor<' "$s/project.mlt" && grep -q 'title="Shotcut' "$s/project.mlt"; then
  render_project shotcut "$s/project.mlt"
else
  fail "shotcut: the saved project lost the filter"
fi

# Shotcut adds the filter itself: Filters, +, the search word "thermal", our filter.
n=$work/shotcut-new
mkdir -p "$n"
sed -e "s|@CLIP@|$work/clip/%04d.png|" -e "/<filter /,/<\/filter>/d" \
  "$source_dir/tests/editors/project.shotcut.mlt.in" > "$n/project.mlt"
cat > "$n/steps.sh" << 'STEPS'
"$SHOTCUT" --appdata "$PWD/appdata" --noupgrade "$PWD/project.mlt" > shotcut.log 2>&1 &
pid=$!
for _ in $(seq 60); do grep -q 'added filter "Quor Vantor"' appdata/shotcut-log.txt 2> /dev/null && break; sleep 1; done
sleep 8
for spot in "933 454" "250 575" "103 397" "22 367"; do xdotool mousemove $spot click 1; sleep 2; done
xdotool type thermal
sleep 2
xdotool mousemove 97 207 click 1
sleep 5
# The preset box, closed and opened (the region below it: the list when it has entries).
xdotool mousemove 1200 780
sleep 2
ffmpeg -v error -f x11grab -video_size 1280x800 -i "$DISPLAY" -frames:v 1 -vf crop=200:120:362:160 -y closed.png
xdotool mousemove 462 148 click 1
sleep 2
xdotool mousemove 1200 780
sleep 1
ffmpeg -v error -f x11grab -video_size 1280x800 -i "$DISPLAY" -frames:v 1 -vf crop=200:120:362:160 -y opened.png
xdotool key Escape
sleep 1
xdotool key ctrl+s
sleep 3
stop $pid
STEPS
in_editor shotcut-new bash steps.sh > /dev/null 2>&1
presets=$(LC_ALL=C ls "$n/appdata/presets/frei0r.quor_vantor" 2> /dev/null | tr '\n' ' ')
expected_presets="(defaults) Burning%20performer Ghost Molten%20relief Night%20vision Sculpture Thermal%20camera "
[ "$presets" = "$expected_presets" ] && echo "ok   shotcut: adding the filter gives the six looks as presets" ||
  fail "shotcut: presets \"$presets\", expected \"$expected_presets\""
ssim=$(ffmpeg -hide_banner -i "$n/closed.png" -i "$n/opened.png" -lavfi ssim -f null - 2>&1 | sed -n 's/.*All:\([0-9.]*\).*/\1/p')
if [ -n "$ssim" ] && awk -v s="$ssim" 'BEGIN { exit !(s < 0.9) }'; then
  echo "ok   shotcut: the preset box lists the looks right after the filter is added (SSIM $ssim, opened against closed)"
else
  fail "shotcut: the preset box opens empty right after the filter is added (SSIM ${ssim:-none}); $n/opened.png"
  [ -n "${QV_KEEP_PANEL:-}" ] && cp "$n/closed.png" "$n/opened.png" "$(dirname "$QV_KEEP_PANEL")/"
fi
saved=$(grep -c '<property name="\([0-9]\|1[0-9]\|2[01]\)">' "$n/project.mlt")
if [ "$saved" -eq 22 ]; then
  echo "ok   shotcut: the filter it added holds all 22 parameters by index"
  render_project shotcut-new "$n/project.mlt" defaults
else
  fail "shotcut: the filter it added holds $saved of 22 parameters"
fi

# The chain in Shotcut: opened, saved (Ctrl+S), rendered.
if [ -n "$alpha_plugin" ]; then
  c=$work/shotcut-chain
  mkdir -p "$c"
  sed -e "s|@CLIP@|$work/people/%04d.png|" -e "s|@PARAMETERS@|$chain_parameters|" -e "s|@ALPHA_PARAMETERS@||" \
    "$source_dir/tests/editors/chain.shotcut.mlt.in" > "$c/project.mlt"
  cp "$c/project.mlt" "$c/as-written.mlt"
  cat > "$c/steps.sh" << 'STEPS'
"$SHOTCUT" --appdata "$PWD/appdata" --noupgrade "$PWD/project.mlt" > shotcut.log 2>&1 &
pid=$!
for _ in $(seq 60); do grep -q 'added filter "Quor Alpha"' appdata/shotcut-log.txt 2> /dev/null && break; sleep 1; done
sleep 8
# Zoom the timeline to fit, pick the clip, show the Filters tab, pick the first filter (Quor
# Alpha): its panel. Then save.
for spot in "933 454" "250 575" "103 397" "108 165"; do xdotool mousemove $spot click 1; sleep 2; done
xdotool mousemove 1200 780
sleep 3
ffmpeg -v error -f x11grab -video_size 1280x800 -i "$DISPLAY" -frames:v 1 -vf crop=340:240:262:130 -y panel.png
xdotool key ctrl+s
sleep 3
stop $pid
STEPS
  in_editor shotcut-chain bash steps.sh > /dev/null 2>&1
  # Quor Alpha's panel (its script ran: an error leaves it empty), Grow showing "0.0 px".
  reference=$source_dir/tests/editors/shotcut_alpha_panel.png
  ssim=$(ffmpeg -hide_banner -i "$c/panel.png" -i "$reference" -lavfi "$panel_ssim" -f null - 2>&1 | sed -n 's/.*All:\([0-9.]*\).*/\1/p')
  if [ -n "$ssim" ] && awk -v s="$ssim" 'BEGIN { exit !(s >= 0.99) }'; then
    echo "ok   shotcut: Quor Alpha's panel shows its controls (SSIM $ssim against tests/editors/shotcut_alpha_panel.png)"
  else
    fail "shotcut: Quor Alpha's panel differs from tests/editors/shotcut_alpha_panel.png (SSIM ${ssim:-none}); its picture: $c/panel.png"
  fi
  [ -n "${QV_KEEP_ALPHA_PANEL:-}" ] && cp "$c/panel.png" "$QV_KEEP_ALPHA_PANEL"
  order=$(sed -n 's/.*name="mlt_service">\(frei0r.quor_[a-z]*\)<.*/\1/p' "$c/project.mlt" | tr '\n' ' ')
  if [ "$order" = "frei0r.quor_alpha frei0r.quor_vantor " ] && ! cmp -s "$c/project.mlt" "$c/as-written.mlt"; then
    echo "ok   shotcut: saved the chain, Quor Alpha before Quor Vantor"
    render_project shotcut-chain "$c/project.mlt" chained
  else
    fail "shotcut: the chain's project was not saved with both filters in order (\"$order\")"
  fi
fi

[ $failures -eq 0 ] && echo passed || echo "$failures FAILED"
exit $((failures > 0))

#!/usr/bin/env bash
# Proves that the frei0r filter draws the effect's own pictures inside real hosts, called as
# they really call it. One table of cases:
# - Debian's ffmpeg (time in milliseconds, controls by position), melt (seconds, controls by
#   name) and gst-launch-1.0 (seconds, properties) filter a clip (ffmpeg's test pattern) and the
#   keyed animated sample at 25, 1 and 0.5 frames a second, and every frame must equal
#   qv-render's frame of the same input, controls and frame rate (the unit comes from the host,
#   and a slow clip never restarts the histories).
# - ffmpeg at width 720 from a YUV source, where it sends no usable time: the filter counts the
#   frames itself, so every frame moves on and equals qv-render's at 25 fps; and a variable
#   frame rate with a step under a millisecond, which restarts nothing (the frames equal those
#   our own host makes with the same times in seconds).
# - melt slicing frames (`threads=2`, `threads=0` on the filter) and parallel processing
#   (real_time=-2) write every frame, none passed through.
# - A held frame (melt playing frames 0 to 3, then calling the filter at frame 3's time again
#   and again) stays still, equal to qv-render's frame 3; our own host paused on a frame, and changing a control there; our host unloading
#   the library under a live thread that drew through it, and loading it 20 times.
# - No OpenGL 4.1 (no EGL vendor, or Mesa held to 3.3): ffmpeg exits 1 (not a signal) with our
#   one line; MLT still lists the filter, renders a project that uses it (frames passed
#   through, one line) and saves the project with the filter and its settings; GStreamer runs
#   (one line) and its registry still has the element for the next run, which draws.
# 25 fps because 1/25 s is a whole number of nanoseconds: GStreamer's time is then the exact
# number qv-render sends, and the grain, which follows the time to the last bit, agrees (as at
# 1 and 0.5 fps).
# - Quor Alpha's filter quor_alpha, the same layer around the keyer: ffmpeg, melt and GStreamer
#   key a photo with a person in it (Eileen Collins, python3-skimage's astronaut, panned) and
#   every frame equals qv-render's of the FFGL plug-in QuorAlpha.so; its output's alpha is high
#   on the person and low on the room; our own host's orders run on it too. The chain in one
#   line, `frei0r=quor_alpha,frei0r=quor_vantor` with Scope "Person", keeps the key in alpha
#   through the effect and equals qv-render of QuorAlpha.so and then of QuorVantor.so, one after
#   the other, on the first one's PNGs.
#   hosts_test.sh FILTER_DIR QV_RENDER QV_FREI0R_FRAMES QV_FREI0R_ORDERS [QUOR_ALPHA_PLUGIN]
set -uo pipefail
filter_dir=$1 qv_render=$2 frames_tool=$3 orders=$4 alpha_plugin=${5:-}
photo=/usr/lib/python3/dist-packages/skimage/data/astronaut.png
if [ -n "$alpha_plugin" ] && [ ! -f "$photo" ]; then
  echo "$photo is missing (python3-skimage; scripts/install-deps.sh installs it)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
for tool in ffmpeg melt gst-launch-1.0; do
  if ! command -v "$tool" > /dev/null; then
    echo "$tool is not installed (scripts/install-deps.sh installs it)"
    [ "${CI:-}" = true ] && exit 1
    exit 77
  fi
done
export FREI0R_PATH=$filter_dir
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A registry of our own: GStreamer caches which frei0r elements exist, and a run of another
# build or without OpenGL must not decide that for this one (nor this one for the user's).
export GST_REGISTRY=$work/gst-registry.bin
width=96 height=64 frames=8
failures=0
pass() { echo "ok   $*"; }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# The inputs: ffmpeg's own test pattern, our sample performer with its key in alpha, and a grey
# 720-wide YUV clip (ffmpeg puts a converter before the filter) with its frames as PNG.
mkdir -p "$work/clip" "$work/sample" "$work/grey720"
ffmpeg -v error -f lavfi -i "testsrc2=size=${width}x${height}:rate=25,format=rgba" -frames:v $frames \
  -start_number 0 "$work/clip/%04d.png" || exit 1
"$frames_tool" sample "$work/sample" $width $height $frames 25 || exit 1
ffmpeg -v error -f lavfi -i "color=gray:size=720x16:rate=25,format=yuv420p" -frames:v $frames -c:v rawvideo \
  "$work/grey720/source.nut" || exit 1
ffmpeg -v error -i "$work/grey720/source.nut" -pix_fmt rgba -start_number 0 "$work/grey720/%04d.png" || exit 1
# The photo at 128 x 128, panned 2 pixels a frame, so that the keyer's histories have to follow.
if [ -n "$alpha_plugin" ]; then
  mkdir -p "$work/photo"
  ffmpeg -v error -loop 1 -i "$photo" -vf "scale=144:144,crop=128:128:'2*n':8,format=rgba" -frames:v $frames \
    -start_number 0 "$work/photo/%04d.png" || exit 1
fi

# profile FPS WIDTH HEIGHT: melt's profile (melt crashes on one without a description).
profile() {
  local file="$work/profile-$1-$2x$3" num=$1 den=1
  [ "$1" = 0.5 ] && num=1 den=2
  [ -f "$file" ] || cat > "$file" <<PROFILE
description=test
frame_rate_num=$num
frame_rate_den=$den
width=$2
height=$3
progressive=1
sample_aspect_num=1
sample_aspect_den=1
display_aspect_num=$2
display_aspect_den=$3
colorspace=709
PROFILE
  echo "$file"
}

# run_host HOST INPUT_DIR OUT_DIR FPS CONTROLS [MELT_CONSUMER_OPTION]: the host filters
# INPUT_DIR/%04d.png into OUT_DIR/%04d.png, its messages in OUT_DIR.log, and returns its
# exit status. CONTROLS: ffmpeg's filter_params, melt's "Name=value" pairs separated by ";"
# (filter properties such as threads too), gst's properties separated by spaces.
# The filter: $filter_name (quor_vantor unless a row says otherwise).
# Hosts: ffmpeg; ffmpeg-yuv (INPUT_DIR/source.nut, at its own 25 fps); melt; melt-hold (frames
# 0 to 3, then frame 3 held: four more calls at its time); gst.
run_host() {
  local host=$1 in=$2 out=$3 fps=$4 controls=$5 extra=${6:-} status
  mkdir -p "$out"
  local filter="frei0r=filter_name=$filter_name"
  [ -n "$controls" ] && filter="$filter:filter_params=$controls"
  case $host in
    ffmpeg)
      timeout 120 ffmpeg -v error -framerate "$fps" -start_number 0 -i "$in/%04d.png" -vf "$filter" -pix_fmt rgba \
        -start_number 0 "$out/%04d.png" > "$out.log" 2>&1 ;;
    ffmpeg-yuv)
      timeout 120 ffmpeg -v error -i "$in/source.nut" -vf "$filter" -pix_fmt rgba -start_number 0 "$out/%04d.png" \
        > "$out.log" 2>&1 ;;
    melt | melt-hold)
      local named=() attempt producer
      [ -n "$controls" ] && IFS=';' read -r -a named <<< "$controls"
      producer=("pixbuf:$in/%04d.png" begin=0 ttl=1 in=0 out=$((frames - 1)))
      if [ $host = melt-hold ]; then
        # Frames 0 to 3 played, then frame 3 held (three more entries of it: the filter, on the
        # clip, sees its time again and again), as an editor paused there or melt at a clip's end.
        local properties="" pair
        for pair in "${named[@]}"; do properties+="<property name=\"${pair%%=*}\">${pair#*=}</property>"; done
        cat > "$out.mlt" <<MLT
<?xml version="1.0"?>
<mlt>
  <producer id="clip" in="0" out="3">
    <property name="mlt_service">pixbuf</property><property name="resource">$in/%04d.png</property>
    <property name="begin">0</property><property name="ttl">1</property>
    <filter><property name="mlt_service">frei0r.$filter_name</property>$properties</filter>
  </producer>
  <playlist id="main">
    <entry producer="clip" in="0" out="3"/><entry producer="clip" in="3" out="3"/>
    <entry producer="clip" in="3" out="3"/><entry producer="clip" in="3" out="3"/><entry producer="clip" in="3" out="3"/>
  </playlist>
</mlt>
MLT
        producer=("$out.mlt") named=()
      fi
      # melt has been seen (once, under load) to sit idle before its first frame with every
      # thread but its main one gone: a stall is cut short and tried once more.
      local filter=(-filter "frei0r.$filter_name" "${named[@]}")
      [ $host = melt-hold ] && filter=()
      for attempt in 1 2; do
        timeout 60 melt -silent -profile "$(profile "$fps" $width $height)" "${producer[@]}" "${filter[@]}" \
          -consumer "avformat:$out/%04d.png" vcodec=png pix_fmt=rgba start_number=0 ${extra:-real_time=-1} \
          < /dev/null > "$out.log" 2>&1
        status=$?
        [ $status -eq 124 ] && [ -z "$(ls -A "$out")" ] || break
        echo "note: melt stalled before its first frame; once more"
      done
      grep -v -e LADSPA -e "^$" "$out.log"
      return $status ;;
    gst)
      local rate=$fps/1 props=()
      [ "$fps" = 0.5 ] && rate=1/2
      [ -n "$controls" ] && read -r -a props <<< "$controls"
      timeout 120 gst-launch-1.0 -q multifilesrc location="$in/%04d.png" index=0 stop-index=$((frames - 1)) \
        caps="image/png,framerate=$rate" ! pngdec ! videoconvert ! video/x-raw,format=RGBA \
        ! "frei0r-filter-${filter_name//_/-}" "${props[@]}" ! videoconvert ! pngenc ! multifilesink location="$out/%04d.png" \
        > "$out.log" 2>&1 ;;
  esac
}

# host_case NAME HOST INPUT FPS CONTROLS QV_RENDER_PARAMS: the host's frames against
# qv-render's of the same input, controls and frame rate (melt-hold: frames 4 to 7 against
# qv-render's frame 3, the one held). Extra checks by name: "-changing" (every frame
# differs from the one before it), "-vfr" (frame 3 is drawn at another time and not compared),
# "-keyed" (the host's last frame holds the photo's person in alpha and not its room).
host_case() {
  local name=$1 host=$2 input=$3 fps=$4 controls=$5 params=$6
  local dir="$work/$name" args=() reference=frame_%04d.png source="$work/$input/%04d.png"
  for p in $params; do args+=(--param "$p"); done
  "$qv_render" "${render_plugin[@]}" --input "$source" --fps "$fps" --frames-dir "$dir/reference" --no-progress "${args[@]}" \
    > "$dir.render.log" 2>&1 || { fail "$name: qv-render"; cat "$dir.render.log"; return; }
  if [ $host = melt-hold ]; then  # frame 3, held
    for n in 4 5 6 7; do cp "$dir/reference/frame_0003.png" "$dir/reference/frame_000$n.png"; done
  fi
  run_host "$host" "$work/$input" "$dir/host" "$fps" "$controls" || { fail "$name: $host exit $?"; cat "$dir/host.log"; return; }
  if [[ $name == *-vfr ]]; then
    rm "$dir/reference/frame_0003.png" "$dir/host/0003.png"
    cp "$dir/reference/frame_0002.png" "$dir/reference/frame_0003.png" && cp "$dir/reference/frame_0003.png" "$dir/host/0003.png"
  fi
  if ! "$frames_tool" compare "$dir/reference" $reference "$dir/host" %04d.png $frames 0 > "$dir.compare.log"; then
    fail "$name"; cat "$dir.compare.log" "$dir/host.log"
  elif [[ $name == *-changing ]] && ! "$frames_tool" changing "$dir/host" %04d.png $frames > "$dir.changing.log"; then
    fail "$name: a frame stood still"; cat "$dir.changing.log"
  elif [[ $name == *-keyed ]] && ! keyed "$dir/host/$(printf %04d $((frames - 1))).png" > "$dir.keyed.log"; then
    fail "$name: not keyed"; cat "$dir.keyed.log"
  else
    pass "$name"
  fi
}

# keyed PNG: the photo's person (the astronaut's chest and arms) opaque in alpha, its room (the
# top right corner) transparent.
keyed() {
  "$frames_tool" alpha "$1" 0.3 0.55 0.6 0.95 0.8 1 && "$frames_tool" alpha "$1" 0.72 0.02 0.98 0.35 0 0.1
}

# frames_case NAME HOST INPUT CONTROLS [MELT_CONSUMER_OPTION]: the host exits 0, writes every
# frame and passes none through (each differs from its input); for looks that cannot be exact
# there (slices, parallel processing).
frames_case() {
  local name=$1 host=$2 input=$3 controls=$4 extra=${5:-} dir="$work/$1"
  run_host "$host" "$work/$input" "$dir" 25 "$controls" "$extra" || { fail "$name: $host exit $?"; return; }
  local made
  made=$(find "$dir" -name '*.png' | wc -l)
  if [ "$made" -ne $frames ]; then fail "$name: $made of $frames frames"; return; fi
  if ! "$frames_tool" differ "$work/$input" %04d.png "$dir" %04d.png $frames > "$dir.differ.log" ||
     grep -q "passing frames through" "$dir.log"; then
    fail "$name: frames passed through"; cat "$dir.differ.log" "$dir.log"; return
  fi
  pass "$name ($made frames, none passed through)"
}

# our_host NAME ARGS...: qv-frei0r-orders (our own host calling the entry points in an order).
our_host() {
  local name=$1; shift
  if "$orders" "$@" > "$work/$name.log" 2>&1; then pass "$name: $(tail -n 1 "$work/$name.log")"; else
    fail "$name (exit $?)"; cat "$work/$name.log"; fi
}

filter_name=quor_vantor render_plugin=()
motion="Scope=Person;Motion Mode=Motion;Studio 3D=1;Material=Sparks;Debris=1;Inertia=0.75"
motion_render="Scope=Person Motion_Mode=Motion Studio_3D=1 Material=Sparks Debris=1 Inertia=1.5"
#           name                 host       input    fps controls                                qv-render --param
host_case   ffmpeg-defaults      ffmpeg     clip     25  ""                                      ""
host_case   ffmpeg-by-position   ffmpeg     sample   25  "Thermal|0.25|0.8|0|0.5|1|1|Motion"     "Palette=Thermal Blur=3 Contrast=0.8 Grain=0 Gradient=0.5 Volume_3D=1 Mix=1 Motion_Mode=Motion"
host_case   melt-by-name         melt       sample   25  "$motion"                               "$motion_render"
host_case   melt-clip            melt       clip     25  "Palette=Night;Blur=0.5"                "Palette=Night Blur=6"
host_case   gst-defaults         gst        clip     25  ""                                      ""
host_case   gst-sample           gst        sample   25  ""                                      ""
host_case   ffmpeg-1fps          ffmpeg     sample   1   "Crowd Heat|0.25|0.5|0.2|0.4|0|1|Motion" "Motion_Mode=Motion"
host_case   ffmpeg-0.5fps        ffmpeg     sample   0.5 "Crowd Heat|0.25|0.5|0.2|0.4|0|1|Motion" "Motion_Mode=Motion"
host_case   melt-1fps            melt       sample   1   "$motion"                               "$motion_render"
host_case   melt-0.5fps          melt       sample   0.5 "$motion"                               "$motion_render"
host_case   gst-1fps             gst        sample   1   "motion-mode=Motion scope=Person"       "Motion_Mode=Motion Scope=Person"
host_case   gst-0.5fps           gst        sample   0.5 "motion-mode=Motion scope=Person"       "Motion_Mode=Motion Scope=Person"
host_case   ffmpeg-720-yuv-changing ffmpeg-yuv grey720 25 ""                                     ""
host_case   melt-held-frame      melt-hold  sample   25  "$motion"                               "$motion_render"
frames_case melt-threads-2       melt       sample   "Scope=Person;threads=2"
frames_case melt-threads-0       melt       sample   "Scope=Person;Material=Gas Fire;threads=0"
frames_case melt-real-time-2     melt       sample   "Scope=Person;Material=Gas Fire"        real_time=-2
our_host    paused-frame         paused
our_host    unload-under-a-thread order
our_host    twenty-loads         cycles 20

# Quor Alpha's filter (qv-render draws the FFGL plug-in QuorAlpha.so).
if [ -n "$alpha_plugin" ]; then
  filter_name=quor_alpha render_plugin=(--plugin "$alpha_plugin") width=128 height=128  # melt's profile: the photo's size
  alpha_filter=("--filter" "$filter_dir/quor_alpha.so")
#           name                      host    input  fps controls                                 qv-render --param
  host_case alpha-ffmpeg-keyed        ffmpeg  photo  25  ""                                       ""
  host_case alpha-ffmpeg-by-position  ffmpeg  photo  25  "Matte|0.4|0.3|0.6|0.9|Whole Picture|0"  "Output=Matte Threshold=0.4 Softness=0.3 Grow=8 Steadiness=0.9 Framing=1"
  host_case alpha-melt-keyed          melt    photo  25  "Grow=0.4;Steadiness=0.8"                "Grow=-8 Steadiness=0.8"
  host_case alpha-melt-check          melt    photo  1   "Output=Check;Invert=1"                  "Output=Check Invert=1"
  host_case alpha-gst-keyed           gst     photo  25  ""                                       ""
  host_case alpha-gst-matte           gst     photo  25  "output=Matte threshold=0.3"             "Output=Matte Threshold=0.3"
  our_host  alpha-unload-under-a-thread order "${alpha_filter[@]}"
  our_host  alpha-twenty-loads          cycles 20 "${alpha_filter[@]}"
  filter_name=quor_vantor render_plugin=() width=96 height=64

  # The chain in one line: ffmpeg's frei0r takes controls by position, so Quor Vantor's are all
  # given up to Scope (its defaults, then "Person").
  person="Crowd Heat|0.25|0.5|0.2|0.4|0|1|No Motion|1|0.6|0.929293|0|0.35|1|1|None|0.8|0.5|Person"
  chain=$work/chain
  mkdir -p "$chain/host"
  timeout 120 ffmpeg -v error -framerate 25 -start_number 0 -i "$work/photo/%04d.png" \
    -vf "frei0r=quor_alpha,frei0r=quor_vantor:$person" -pix_fmt rgba -start_number 0 "$chain/host/%04d.png" \
    > "$chain.log" 2>&1 &&
    "$qv_render" --plugin "$alpha_plugin" --input "$work/photo/%04d.png" --fps 25 --frames-dir "$chain/key" \
      --no-progress >> "$chain.log" 2>&1 &&
    "$qv_render" --input "$chain/key/frame_%04d.png" --fps 25 --frames-dir "$chain/reference" --param Scope=Person \
      --no-progress >> "$chain.log" 2>&1
  code=$?
  if [ $code -ne 0 ]; then fail "ffmpeg-chain: exit $code"; cat "$chain.log"
  elif ! "$frames_tool" compare "$chain/reference" frame_%04d.png "$chain/host" %04d.png $frames 0 > "$chain.compare.log"; then
    fail "ffmpeg-chain: not qv-render's Quor Alpha then Quor Vantor"; cat "$chain.compare.log"
  elif ! keyed "$chain/host/$(printf %04d $((frames - 1))).png" > "$chain.keyed.log"; then
    fail "ffmpeg-chain: the key is not in alpha after the effect"; cat "$chain.keyed.log"
  elif "$frames_tool" differ "$chain/key" frame_%04d.png "$chain/host" %04d.png $frames > /dev/null; then
    pass "ffmpeg-chain: frei0r=quor_alpha,frei0r=quor_vantor equals the two plug-ins in turn, the key in alpha"
  else
    fail "ffmpeg-chain: the effect passed the keyed frames through"
  fi
fi

# A variable frame rate: frame 3 half a millisecond after frame 2 (ffmpeg hands over a step
# under a millisecond), the others at their 25 fps times. The frames must equal those our own
# host makes handing over the same times in seconds: no restart, no unit flipped.
vfr_controls="Crowd Heat|0.25|0.5|0|0.4|0|1|Motion"
mkdir -p "$work/vfr-host" "$work/vfr-reference"
timeout 120 ffmpeg -v error -framerate 25 -start_number 0 -i "$work/clip/%04d.png" \
  -vf "settb=1/100000,setpts='if(eq(N\,3)\,8050\,N*4000)',frei0r=filter_name=quor_vantor:filter_params=$vfr_controls" \
  -fps_mode passthrough -pix_fmt rgba -start_number 0 "$work/vfr-host/%04d.png" > "$work/vfr.log" 2>&1
"$orders" frames "$work/clip" "$work/vfr-reference" 0,0.04,0.08,0.0805,0.16,0.2,0.24,0.28 "$vfr_controls" \
  >> "$work/vfr.log" 2>&1
if "$frames_tool" compare "$work/vfr-reference" %04d.png "$work/vfr-host" %04d.png $frames 0 > "$work/vfr.compare.log"
then pass "ffmpeg-vfr-sub-millisecond-step"; else fail "ffmpeg-vfr-sub-millisecond-step"; cat "$work/vfr.compare.log" "$work/vfr.log"; fi

# No context: ffmpeg fails cleanly (exit 1, not a signal) and our one line says what is missing.
for env in __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json MESA_GL_VERSION_OVERRIDE=3.3; do
  env "$env" ffmpeg -v error -framerate 25 -start_number 0 -i "$work/clip/%04d.png" \
    -vf frei0r=filter_name=quor_vantor -f null - > "$work/fail.log" 2>&1
  code=$?
  lines=$(grep -c "^Quor Vantor (frei0r): no OpenGL 4.1 core context" "$work/fail.log")
  if [ $code -ne 0 ] && [ $code -lt 128 ] && [ "$lines" -eq 1 ]; then pass "no-context ($env): exit $code"; else
    fail "no-context ($env): exit $code, $lines lines"; cat "$work/fail.log"; fi
done

# No context in MLT (as Kdenlive and Shotcut start on a machine without OpenGL 4.1): the filter
# is still listed with its 22 controls, a project using it renders (frames passed through, one
# line) and, saved again, still holds the filter and its settings.
project=("pixbuf:$work/clip/%04d.png" begin=0 ttl=1 in=0 out=$((frames - 1)) -filter frei0r.quor_vantor Palette=Night Blur=0.5)
melt -silent -profile "$(profile 25 $width $height)" "${project[@]}" -consumer "xml:$work/project.mlt" < /dev/null > /dev/null 2>&1
listed=$(MESA_GL_VERSION_OVERRIDE=3.3 melt -query filter=frei0r.quor_vantor < /dev/null 2>/dev/null | grep -c "identifier: [0-9]")
mkdir -p "$work/nogl"
MESA_GL_VERSION_OVERRIDE=3.3 timeout 60 melt -silent "$work/project.mlt" -consumer "avformat:$work/nogl/%04d.png" \
  vcodec=png start_number=0 real_time=-1 < /dev/null > "$work/nogl.log" 2>&1
code=$?
MESA_GL_VERSION_OVERRIDE=3.3 timeout 60 melt -silent -profile "$(profile 25 $width $height)" "${project[@]}" \
  -consumer "xml:$work/saved.mlt" < /dev/null > /dev/null 2>&1
made=$(find "$work/nogl" -name '*.png' | wc -l)
lines=$(grep -c "^Quor Vantor (frei0r): no OpenGL 4.1 core context" "$work/nogl.log")
kept=$(grep -c -e '>frei0r.quor_vantor<' -e '"Palette">Night<' -e '"Blur">0.5<' "$work/saved.mlt" 2>/dev/null)
if [ "$listed" -eq 22 ] && [ $code -eq 0 ] && [ "$made" -eq $frames ] && [ "$lines" -eq 1 ] && [ "$kept" -eq 3 ]; then
  pass "no-context-mlt: listed with 22 controls, $made frames, 1 line, the project keeps the filter and its settings"
else
  fail "no-context-mlt: $listed controls listed, exit $code, $made frames, $lines lines, $kept of 3 project lines kept"
  cat "$work/nogl.log"
fi

# No context in GStreamer: the element registers (through a passing-through instance) and the
# pipeline runs with one line; run again with OpenGL, the same registry has the element and the
# effect draws (so a run without OpenGL never leaves it missing).
gst_run() {
  rm -rf "$work/gst-$1" && mkdir -p "$work/gst-$1"
  env $2 timeout 120 gst-launch-1.0 -q multifilesrc location="$work/clip/%04d.png" index=0 stop-index=$((frames - 1)) \
    caps="image/png,framerate=25/1" ! pngdec ! videoconvert ! video/x-raw,format=RGBA ! frei0r-filter-quor-vantor \
    ! videoconvert ! pngenc ! multifilesink location="$work/gst-$1/%04d.png" > "$work/gst-$1.log" 2>&1
}
export GST_REGISTRY=$work/gst-registry-nogl.bin
gst_run nogl MESA_GL_VERSION_OVERRIDE=3.3
code=$?
gst_run gl ""
code_gl=$?
lines=$(grep -c "^Quor Vantor (frei0r): no OpenGL 4.1 core context" "$work/gst-nogl.log")
if [ $code -eq 0 ] && [ "$lines" -ge 1 ] && [ $code_gl -eq 0 ] &&
   "$frames_tool" differ "$work/clip" %04d.png "$work/gst-gl" %04d.png $frames > "$work/gst-gl.differ.log"; then
  pass "no-context-gst: exit 0 with the line, then the element still there and drawing"
else
  fail "no-context-gst: exit $code with $lines lines, then exit $code_gl"; cat "$work/gst-nogl.log" "$work/gst-gl.log"
fi

[ $failures -eq 0 ] && echo passed || echo "$failures FAILED"
exit $((failures > 0))

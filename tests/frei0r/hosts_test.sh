#!/usr/bin/env bash
# Proves that the frei0r filter draws the effect's own pictures inside real hosts: Debian's
# ffmpeg (time in milliseconds, controls by position), melt (time in seconds, controls by
# name) and gst-launch-1.0 (defaults) each filter a clip (ffmpeg's test pattern) and the keyed
# animated sample, and every frame must equal qv-render's frame of the same input and controls.
# Also: melt with parallel processing (real_time=-2, one instance per thread, frames out of
# order) delivers every frame, and an OpenGL context that cannot be made (no EGL vendor, or a
# driver held to OpenGL 3.3) is a clean failure: ffmpeg exits non-zero with our one line.
# 25 fps because 1/25 s is a whole number of nanoseconds: GStreamer's time is then the exact
# number qv-render sends, and the grain, which follows the time to the last bit, agrees.
#   hosts_test.sh FILTER_DIR QV_RENDER QV_FREI0R_FRAMES
set -uo pipefail
filter_dir=$1 qv_render=$2 frames_tool=$3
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
width=96 height=64 frames=8 fps=25
failures=0

# The inputs: ffmpeg's own test pattern, and our sample performer with its key in alpha.
mkdir -p "$work/clip" "$work/sample"
ffmpeg -v error -f lavfi -i "testsrc2=size=${width}x${height}:rate=$fps,format=rgba" -frames:v $frames \
  -start_number 0 "$work/clip/%04d.png" || exit 1
"$frames_tool" sample "$work/sample" $width $height $frames $fps || exit 1
cat > "$work/profile" <<PROFILE
description=test (melt crashes on a profile without one)
frame_rate_num=$fps
frame_rate_den=1
width=$width
height=$height
progressive=1
sample_aspect_num=1
sample_aspect_den=1
display_aspect_num=$width
display_aspect_den=$height
colorspace=709
PROFILE

# run_host HOST INPUT_DIR OUT_DIR CONTROLS [MELT_CONSUMER_OPTION]: the host filters
# INPUT_DIR/%04d.png into OUT_DIR/%04d.png. CONTROLS: ffmpeg's filter_params, or melt's
# "Name=value" pairs separated by ";" (gst: defaults only).
run_host() {
  local host=$1 in=$2 out=$3 controls=$4 extra=${5:-}
  mkdir -p "$out"
  case $host in
    ffmpeg)
      local filter="frei0r=filter_name=quor_vantor"
      [ -n "$controls" ] && filter="$filter:filter_params=$controls"
      timeout 120 ffmpeg -v error -framerate $fps -start_number 0 -i "$in/%04d.png" -vf "$filter" -pix_fmt rgba \
        -start_number 0 "$out/%04d.png" ;;
    melt)
      local named=() attempt
      [ -n "$controls" ] && IFS=';' read -r -a named <<< "$controls"
      # melt has been seen (once, under load) to sit idle before its first frame with every
      # thread but its main one gone: a stall is cut short and tried once more.
      for attempt in 1 2; do
        timeout 60 melt -silent -profile "$work/profile" "pixbuf:$in/%04d.png" begin=0 ttl=1 in=0 out=$((frames - 1)) \
          -filter frei0r.quor_vantor "${named[@]}" \
          -consumer "avformat:$out/%04d.png" vcodec=png pix_fmt=rgba start_number=0 ${extra:-real_time=-1} \
          < /dev/null 2>&1 | grep -v -e LADSPA -e "^$"
        [ "${PIPESTATUS[0]}" -eq 124 ] && [ -z "$(ls -A "$out")" ] || break
        echo "note: melt stalled before its first frame; once more"
      done ;;
    gst)
      timeout 120 gst-launch-1.0 -q multifilesrc location="$in/%04d.png" index=0 stop-index=$((frames - 1)) \
        caps="image/png,framerate=$fps/1" ! pngdec ! videoconvert ! video/x-raw,format=RGBA \
        ! frei0r-filter-quor-vantor ! videoconvert ! pngenc ! multifilesink location="$out/%04d.png" ;;
  esac
}

# host_case NAME HOST INPUT CONTROLS QV_RENDER_PARAMS: the host's frames against qv-render's.
host_case() {
  local name=$1 host=$2 input=$3 controls=$4 params=$5
  local dir="$work/$name" args=()
  for p in $params; do args+=(--param "$p"); done
  "$qv_render" --input "$work/$input/%04d.png" --fps $fps --frames-dir "$dir/reference" --no-progress "${args[@]}" \
    > "$dir.render.log" 2>&1 || { echo "FAIL $name: qv-render"; cat "$dir.render.log"; failures=$((failures + 1)); return; }
  run_host "$host" "$work/$input" "$dir/host" "$controls"
  if "$frames_tool" compare "$dir/reference" frame_%04d.png "$dir/host" %04d.png $frames 0 > "$dir.compare.log"; then
    echo "ok   $name"
  else
    echo "FAIL $name"; cat "$dir.compare.log"; failures=$((failures + 1))
  fi
}

#         name               host    input   frei0r controls                           qv-render --param
host_case ffmpeg-defaults    ffmpeg  clip    ""                                        ""
host_case ffmpeg-by-position ffmpeg  sample  "Thermal|0.25|0.8|0|0.5|1|1|Motion"       "Palette=Thermal Blur=3 Contrast=0.8 Grain=0 Gradient=0.5 Volume_3D=1 Mix=1 Motion_Mode=Motion"
host_case melt-by-name       melt    sample  "Scope=Person;Motion Mode=Motion;Studio 3D=1;Material=Sparks;Debris=1;Inertia=0.75" \
                                                                                       "Scope=Person Motion_Mode=Motion Studio_3D=1 Material=Sparks Debris=1 Inertia=1.5"
host_case melt-clip          melt    clip    "Palette=Night;Blur=0.5"                  "Palette=Night Blur=6"
host_case gst-defaults       gst     clip    ""                                        ""
host_case gst-sample         gst     sample  ""                                        ""

# Parallel processing: every frame arrives (the looks that need frames in order differ there).
run_host melt "$work/sample" "$work/parallel" "Scope=Person;Material=Gas Fire" real_time=-2
made=$(find "$work/parallel" -name '*.png' | wc -l)
if [ "$made" -eq $frames ]; then echo "ok   melt-real-time-2 ($made frames)"; else
  echo "FAIL melt-real-time-2: $made of $frames frames"; failures=$((failures + 1)); fi

# No context: ffmpeg fails cleanly (exit 1, not a signal) and our one line says what is missing.
for env in __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json MESA_GL_VERSION_OVERRIDE=3.3; do
  env "$env" ffmpeg -v error -framerate $fps -start_number 0 -i "$work/clip/%04d.png" \
    -vf frei0r=filter_name=quor_vantor -f null - > "$work/fail.log" 2>&1
  code=$?
  lines=$(grep -c "^Quor Vantor (frei0r): no OpenGL 4.1 core context" "$work/fail.log")
  if [ $code -ne 0 ] && [ $code -lt 128 ] && [ "$lines" -eq 1 ]; then echo "ok   no-context ($env): exit $code"; else
    echo "FAIL no-context ($env): exit $code, $lines lines"; cat "$work/fail.log"; failures=$((failures + 1)); fi
done

[ $failures -eq 0 ] && echo passed || echo "$failures FAILED"
exit $((failures > 0))

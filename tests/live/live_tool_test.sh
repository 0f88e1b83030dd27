#!/usr/bin/env bash
# qv-live on a virtual X server, one group of cases per call:
#   snapshot  the plug-in output after N frames equals qv-render's last frame of the same N
#             frames and controls (fixed and ramped), byte for byte; also with a keyer before
#             the effect (--key-plugin, --key-param) and the result over the input
#   keyer     the panel lists the keyer's controls above the effect's, each under its
#             plug-in's name; k shows the keyer's check view (its Output list set to Check)
#             and k again the view it had, in the plug-in output and in the window
#   panel     a control set through the panel's own code path gives exactly the picture the same
#             --param gives, and a different one from the default; also for another effect of
#             the family (the test plug-in), whose panel comes from its own answers
#   camera    a live input (ffmpeg's lavfi testsrc in place of a camera) gives the pictures of
#             the same frames read from files with the clock stepped, and runs following real
#             time; a clip shorter than the run plays in a loop
#   outputs   --record writes every frame as a video, --screenshot the whole window; a take
#             never replaces an earlier file (a numbered name, said), unless --overwrite
#   exits     a missing camera, unreadable files, a missing ffmpeg, bad command lines and an
#             unwritable output give qv-render's exit codes, with a message
#   stops     a camera that ends or fails (ffmpeg exits with an error, as on an unplug) while
#             recording: the run keeps a playable recording of the frames shown and the
#             snapshot, and says why; a camera that stops sending but keeps its pipe open:
#             Ctrl-C ends the run within seconds with 130 and q with 0, both keeping the
#             recording, and the decoder's whole process group is gone either way
#   endings   every way a take ends keeps it: q, Esc, the close button, SIGINT, SIGTERM,
#             SIGHUP, the X server gone, the input ending, qv-live killed (its recorder then
#             ends the file) and qv-live killed with its recorder (the file still plays up to
#             about its last second); each with its exit code, a recording of the frames shown
#             and, where qv-live lives to write them, the snapshot and screenshot; a second
#             SIGINT while the recorder finishes ends the run at once, the take kept
# usage: live_tool_test.sh CASE QV_LIVE QV_RENDER OTHER_PLUGIN CLOSE_WINDOW KEYER_PLUGIN
#        (exit 77, skipped, without xvfb-run)
set -uo pipefail
group=$1 live=$2 render=$3 other=$4 closer=${5:-} keyer=${6:-}
if [ -z "${QV_LIVE_TEST_DISPLAY:-}" ]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "live-test: xvfb-run is missing (scripts/install-deps.sh installs it): skipped"
    exit 77
  fi
  # A server of its own per group; -a moves on when that number is taken.
  exec env QV_LIVE_TEST_DISPLAY=1 xvfb-run -a -n $((100 + RANDOM % 400)) -s "-screen 0 800x600x24" \
    bash "$0" "$@"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "live-test: $*" >&2; exit 1; }
# The small window keeps llvmpipe's share of the window drawing small.
run_live() { "$live" --window 480x270 "$@" 2>"$scratch/live.err"; }
same() { cmp -s "$1" "$2" || fail "$3: $1 and $2 differ"; }

# An ffmpeg wrapper: the camera's decoder (the lavfi input) runs the real ffmpeg, then does what
# $scratch/mode says; the recorder (everything else) is the real ffmpeg, which with "lingers" in
# $scratch/recorder-mode stays on after ending its file, as a recorder slow to finish would.
make_wrapper() {
  local real
  real=$(command -v ffmpeg)
  mkdir -p "$scratch/bin"
  ln -sf "$(command -v ffprobe)" "$scratch/bin/ffprobe"
  : >"$scratch/recorder-mode"
  cat >"$scratch/bin/ffmpeg" <<WRAPPER
#!/usr/bin/env bash
case " \$* " in
  *" lavfi "*) ;;
  *) [ "\$(cat "$scratch/recorder-mode")" = lingers ] || exec "$real" "\$@"
     "$real" "\$@"; echo \$\$ >"$scratch/recorder.pid"; exec sleep 300 ;;
esac
"$real" "\$@" || exit
case \$(cat "$scratch/mode") in
  fails) echo "camera unplugged" >&2; exit 1 ;;
  hangs) echo \$\$ >"$scratch/decoder.pid"; exec sleep 300 ;;  # silent, the pipe kept open
esac
WRAPPER
  chmod +x "$scratch/bin/ffmpeg"
}
recorded() {  # width,height,frames of a video; nothing when it does not play
  ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=width,height,nb_read_frames \
    -of csv=p=0 "$1" 2>/dev/null
}
until_gone() {  # waits up to 30 s for process $1 to end (a zombie counts as ended)
  local t
  for ((t = 0; t < 300; ++t)); do
    [ -e "/proc/$1" ] && ! grep -q '^[0-9]* ([^)]*) Z' "/proc/$1/stat" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}
is_png() { [ "$(od -An -c -j1 -N3 "$1" 2>/dev/null | tr -d ' ')" = PNG ]; }
# Waits up to $2 tenths of a second for the line $1 in the run's standard error, while $3 runs.
await() {
  local t
  for ((t = 0; t < $2; ++t)); do
    grep -q "$1" "$scratch/live.err" && return 0
    kill -0 "$3" 2>/dev/null || break
    sleep 0.1
  done
  grep -q "$1" "$scratch/live.err"
}

case $group in
snapshot)
  cases=(
    "--sample animated --size 64x36 --frames 6 --fps 30 --param Palette=Thermal --param Debris=0.8"
    "--sample animated --size 48x32 --frames 5 --fps 25 --param Contrast=0.2:0.9 --param Grain=0.6"
    "--sample still --size 40x40 --frames 3 --fps 24 --param Grain=0.5"
    "--sample animated --size 64x36 --frames 4 --fps 30 --key-plugin $keyer --key-param Level=0.2 --param Scope=Person"
    "--sample animated --size 48x32 --frames 3 --fps 25 --key-plugin $keyer --key-param Level=0.1:0.6 --over-input"
  )
  for c in "${cases[@]}"; do
    read -ra args <<<"$c"
    run_live "${args[@]}" --snapshot "$scratch/live.png" || fail "qv-live $c: exit $? $(cat "$scratch/live.err")"
    "$render" "${args[@]}" --output "$scratch/render.png" 2>/dev/null || fail "qv-render $c: exit $?"
    same "$scratch/live.png" "$scratch/render.png" "$c"
  done
  ;;
panel)
  cases=(  # setting|plug-in (empty: the built Quor Vantor)
    "Palette=Thermal|" "Contrast=0.85|" "Gradient=0|" "Scope=Person|$other" "Show=1|$other"
  )
  for c in "${cases[@]}"; do
    setting=${c%%|*} plugin=${c#*|}
    common=(--sample animated --size 64x36 --frames 4 --fps 30 ${plugin:+--plugin "$plugin"})
    "$render" "${common[@]}" --output "$scratch/default.png" 2>/dev/null || fail "qv-render: exit $?"
    run_live "${common[@]}" --panel-param "$setting" --snapshot "$scratch/panel.png" ||
      fail "qv-live --panel-param $setting: exit $? $(cat "$scratch/live.err")"
    "$render" "${common[@]}" --param "$setting" --output "$scratch/param.png" 2>/dev/null || fail "qv-render: exit $?"
    same "$scratch/panel.png" "$scratch/param.png" "--panel-param $setting against --param"
    cmp -s "$scratch/param.png" "$scratch/default.png" && fail "$setting does not change the picture"
  done
  ;;
camera)
  source=testsrc=size=64x36:rate=10
  mkdir -p "$scratch/seq" "$scratch/loop"
  ffmpeg -v error -f lavfi -i "$source" -frames:v 4 "$scratch/seq/img_%04d.png" || fail "ffmpeg cannot make the clip"
  "$render" --input "$scratch/seq/img_%04d.png" --fps 10 --frames 4 --output "$scratch/render.png" 2>/dev/null ||
    fail "qv-render: exit $?"
  run_live --camera "$source" --camera-format lavfi --fps 10 --frames 4 --snapshot "$scratch/live.png" ||
    fail "qv-live --camera: exit $? $(cat "$scratch/live.err")"
  same "$scratch/live.png" "$scratch/render.png" "the lavfi camera against the same frames from files"
  # Following real time, the camera's newest frame each time (which one depends on the speed).
  run_live --camera "$source" --camera-format lavfi --frames 4 --snapshot "$scratch/followed.png" ||
    fail "qv-live --camera in real time: exit $? $(cat "$scratch/live.err")"
  [ -s "$scratch/followed.png" ] || fail "qv-live --camera in real time wrote no snapshot"
  # Nine frames of the four-frame clip: 1 2 3 4 1 2 3 4 1.
  for n in 1 2 3 4 5 6 7 8 9; do
    cp "$scratch/seq/img_$(printf %04d $(( (n - 1) % 4 + 1 ))).png" "$scratch/loop/img_$(printf %04d "$n").png"
  done
  "$render" --input "$scratch/loop/img_%04d.png" --fps 10 --output "$scratch/render.png" 2>/dev/null || fail "qv-render: exit $?"
  run_live --input "$scratch/seq/img_%04d.png" --fps 10 --frames 9 --snapshot "$scratch/live.png" ||
    fail "qv-live on a clip in a loop: exit $? $(cat "$scratch/live.err")"
  same "$scratch/live.png" "$scratch/render.png" "a clip played in a loop against the loop written out"
  ;;
keyer)
  [ -n "$keyer" ] || fail "no keyer plug-in given"
  # The panel: a header per plug-in, the keyer's first, each with its own controls.
  run_live --key-plugin "$keyer" --sample still --size 32x18 --frames 1 || fail "qv-live --key-plugin: exit $? $(cat "$scratch/live.err")"
  panels=$(grep '^panel: ' "$scratch/live.err")
  [ "$(echo "$panels" | wc -l)" = 2 ] || fail "the panel has not two sections: $panels"
  echo "$panels" | head -1 | grep -q '^panel: QuorFX Keyer: Output, Level, ' || fail "the keyer's section is not first: $panels"
  echo "$panels" | tail -1 | grep -q '^panel: Quor Vantor: .*Palette' || fail "the effect's section is not second: $panels"

  # k: the keyer's check view, and k again the view before. The effect passes its input on
  # (the test plug-in showing its input), so the plug-in output is the keyer's view once the
  # effect's smoothing of a changed key has settled (about 20 frames on the stepped clock): the
  # run goes on for 120 frames, and the last k must come 40 before its end.
  command -v xdotool >/dev/null || fail "xdotool is missing (scripts/install-deps.sh installs it)"
  common=(--plugin "$other" --key-plugin "$keyer" --sample still --size 64x36 --fps 30 --frames 120)
  for view in Check "Cut Out"; do
    "$render" "${common[@]}" --key-param "Output=$view" --output "$scratch/render-$view.png" 2>/dev/null ||
      fail "qv-render --key-param Output=$view: exit $?"
  done
  cmp -s "$scratch/render-Check.png" "$scratch/render-Cut Out.png" && fail "the check view draws as the cut-out"
  for presses in 1 2; do
    : >"$scratch/live.err"
    "$live" --window 480x270 "${common[@]}" --snapshot "$scratch/k$presses.png" --screenshot "$scratch/window$presses.png" \
      2>"$scratch/live.err" &
    pid=$!
    await "^panel: " 1200 "$pid" || fail "k: the run never started: $(cat "$scratch/live.err")"
    window=$(xdotool search --sync --name '^qv-live$' | head -1)
    xdotool mousemove --window "$window" 10 10 key --window "$window" k
    await "check view on (Output)" 300 "$pid" || fail "k did not turn the check view on: $(cat "$scratch/live.err")"
    if [ "$presses" = 2 ]; then
      xdotool key --window "$window" k
      await "check view off (Output)" 300 "$pid" || fail "k again did not turn it off: $(cat "$scratch/live.err")"
    fi
    for ((t = 0; t < 600; ++t)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; fail "k: the run did not end after its frames"; }
    wait "$pid" || fail "k pressed $presses times: exit $? $(cat "$scratch/live.err")"
    last=$(grep -o "check view o[nf]* (Output) from frame [0-9]*" "$scratch/live.err" | tail -1)
    [ "${last##* }" -le 80 ] || fail "k pressed $presses times: the last press came at frame ${last##* } of 120, too late to settle"
  done
  same "$scratch/k1.png" "$scratch/render-Check.png" "k: the plug-in output against the check view"
  same "$scratch/k2.png" "$scratch/render-Cut Out.png" "k twice: the plug-in output against the cut-out"
  # The window shows it: the picture's part of the two screenshots differs (the view area is
  # left of the 330-pixel panel).
  for n in 1 2; do
    ffmpeg -v error -y -i "$scratch/window$n.png" -vf crop=150:270:0:0 -f rawvideo -pix_fmt rgb24 "$scratch/view$n.rgb" ||
      fail "ffmpeg cannot crop the screenshot"
  done
  cmp -s "$scratch/view1.rgb" "$scratch/view2.rgb" && fail "the window shows the same picture with the check view on and off"
  ;;
outputs)
  run_live --sample animated --size 64x36 --frames 5 --fps 10 --record "$scratch/shown.mp4" \
    --screenshot "$scratch/window.png" || fail "qv-live --record: exit $? $(cat "$scratch/live.err")"
  frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames,width,height \
    -of csv=p=0 "$scratch/shown.mp4")
  [ "$frames" = "64,36,5" ] || fail "the recording has width,height,frames $frames, not 64,36,5"
  size=$(od -An -tu1 -j16 -N8 "$scratch/window.png" | tr -s ' ' | sed 's/^ //')
  [ "$size" = "0 0 1 224 0 0 1 14" ] || fail "the screenshot's size bytes are \"$size\", not 480 x 270"
  # A take never replaces an earlier one: the next gets a numbered name, said on the terminal;
  # a run that records nothing leaves the earlier take alone; --overwrite replaces it.
  mkdir -p "$scratch/takes"
  take=$scratch/takes/take.mp4
  takes=(  # extra arguments|frames|the file it should record|which files hold how many frames after it
    "|4|take.mp4|take.mp4=4"
    "|2|take-2.mp4|take.mp4=4 take-2.mp4=2"
    "--param Nonsense=1|3||take.mp4=4 take-2.mp4=2"
    "|3|take-3.mp4|take.mp4=4 take-2.mp4=2 take-3.mp4=3"
    "--overwrite|1|take.mp4|take.mp4=1 take-2.mp4=2 take-3.mp4=3"
  )
  for t in "${takes[@]}"; do
    IFS='|' read -r extra n expected holds <<<"$t"
    read -ra extra_args <<<"$extra"
    run_live --sample animated --size 64x36 --frames "$n" --fps 10 --record "$take" "${extra_args[@]}"
    code=$?
    if [ -n "$expected" ]; then
      [ "$code" = 0 ] || fail "take $t: exit $code $(cat "$scratch/live.err")"
      if [ "$expected" != take.mp4 ]; then
        grep -q "take.mp4 exists and is kept: this take is recorded as .*/$expected" "$scratch/live.err" ||
          fail "take $t: the terminal does not say the take went to $expected: $(cat "$scratch/live.err")"
      fi
    else
      [ "$code" != 0 ] || fail "take $t: a bad control ended with exit 0"
    fi
    for h in $holds; do
      got=$(recorded "$scratch/takes/${h%=*}")
      [ "$got" = "64,36,${h#*=}" ] || fail "take $t: ${h%=*} has \"$got\", not 64,36,${h#*=}"
    done
    [ "$(ls "$scratch/takes" | wc -l)" = "$(wc -w <<<"$holds")" ] ||
      fail "take $t: the folder holds $(ls "$scratch/takes" | tr '\n' ' '), not $holds"
  done
  ;;
exits)
  printf 'not a video' >"$scratch/garbage.mp4"
  cases=(
    "4|--camera $scratch/no-such-video0"
    "4|--input $scratch/missing.mp4"
    "4|--input $scratch/garbage.mp4"
    "4|--input $scratch/missing.png"
    "3|--ffmpeg $scratch/no-ffmpeg/ffmpeg --input $scratch/garbage.mp4"
    "2|--size 0x0"
    "2|--sample moving"
    "2|--param NoSuchControl=1"
    "2|--panel-param Palette=NoSuchPalette"
    "1|--key-plugin $scratch/no-such-keyer.so"
    "2|--key-param Level=0.5"
    "2|--key-plugin $keyer --key-param No_Such_Knob=1"
    "5|--snapshot /proc/qv-live-test/out.png"
  )
  for c in "${cases[@]}"; do
    want=${c%%|*}
    read -ra args <<<"${c#*|}"
    run_live --size 32x18 --frames 2 --fps 10 "${args[@]}"
    got=$?
    [ "$got" = "$want" ] || fail "${c#*|}: exit $got, not $want ($(cat "$scratch/live.err"))"
    grep -q "^qv-live: ." "$scratch/live.err" || fail "${c#*|}: no message"
  done
  ;;
stops)
  make_wrapper
  camera=(--ffmpeg "$scratch/bin/ffmpeg" --camera testsrc=size=64x36:rate=30:duration=1 --camera-format lavfi)

  # Ends (ffmpeg's clean end) or fails: 30 frames of a 90-frame run, stepped so the count is known.
  for c in "ends|the camera stream .* ended" "fails|camera unplugged"; do
    mode=${c%%|*} why=${c#*|}
    echo "$mode" >"$scratch/mode"
    rm -f "$scratch/rec.mp4" "$scratch/last.png"
    run_live "${camera[@]}" --fps 30 --frames 90 --record "$scratch/rec.mp4" --snapshot "$scratch/last.png"
    got=$?
    [ "$got" = 4 ] || fail "camera $mode: exit $got, not 4 ($(cat "$scratch/live.err"))"
    grep -q "^qv-live: .*$why.*30 of 90 frames" "$scratch/live.err" ||
      fail "camera $mode: no reason given: $(cat "$scratch/live.err")"
    [ "$(recorded "$scratch/rec.mp4")" = "64,36,30" ] ||
      fail "camera $mode: the recording has \"$(recorded "$scratch/rec.mp4")\", not 64,36,30"
    [ "$(od -An -c -j1 -N3 "$scratch/last.png" | tr -d ' ')" = PNG ] || fail "camera $mode: no snapshot"
  done

  # Hangs: once the window waits on the silent camera, SIGINT or q ends the run in seconds.
  echo hangs >"$scratch/mode"
  hung() {  # hung INT|KEY: the exit code of a run so ended while its camera is silent
    rm -f "$scratch/decoder.pid" "$scratch/hung.mp4"
    # Emptied here: the background run's own redirection may come after the first look below,
    # which would then find the previous run's words.
    : >"$scratch/live.err"
    "$live" --window 480x270 "${camera[@]}" --record "$scratch/hung.mp4" 2>"$scratch/live.err" &
    local pid=$! t code window
    for ((t = 0; t < 1200; ++t)); do  # llvmpipe may take a while to start the plug-in
      grep -q "no frame from the input" "$scratch/live.err" && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if ! grep -q "no frame from the input" "$scratch/live.err"; then
      kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
      wait "$pid"
      fail "the run never waited (exit $?): $(cat "$scratch/live.err")"
    fi
    if [ "$1" = INT ]; then
      kill -INT "$pid"
    else
      window=$(xdotool search --sync --name '^qv-live$' | head -1)
      xdotool mousemove --window "$window" 10 10 key --window "$window" "$1"
    fi
    for ((t = 0; t < 50; ++t)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      kill -KILL "$pid"
      fail "a run on a silent camera still runs 5 s after $1"
    fi
    wait "$pid"
    code=$?
    kill -0 "$(cat "$scratch/decoder.pid")" 2>/dev/null && fail "the silent decoder outlived the run ($1)"
    return $code
  }
  hung INT
  got=$?
  [ "$got" = 130 ] || fail "SIGINT on a silent camera: exit $got, not 130 ($(cat "$scratch/live.err"))"
  frames=$(recorded "$scratch/hung.mp4")
  [ "${frames%,*}" = "64,36" ] && [ "${frames##*,}" -gt 0 ] || fail "SIGINT on a silent camera: the recording has \"$frames\""
  if command -v xdotool >/dev/null; then
    hung q
    got=$?
    [ "$got" = 0 ] || fail "q on a silent camera: exit $got, not 0 ($(cat "$scratch/live.err"))"
    frames=$(recorded "$scratch/hung.mp4")
    [ "${frames%,*}" = "64,36" ] && [ "${frames##*,}" -gt 0 ] || fail "q on a silent camera: the recording has \"$frames\""
  else
    echo "live-test: xdotool is missing (scripts/install-deps.sh installs it): the key case left out"
  fi
  ;;
endings)
  command -v xdotool >/dev/null || fail "xdotool is missing (scripts/install-deps.sh installs it)"
  [ -x "$closer" ] || fail "no close-window program given"
  make_wrapper
  # Stepped, every one of the camera's frames is shown and recorded, then the camera goes silent
  # with its pipe open: once qv-live says it waits, exactly that many frames were recorded.
  # 10 fps keeps the runs short on llvmpipe.
  camera() { echo --ffmpeg "$scratch/bin/ffmpeg" --camera "testsrc=size=64x36:rate=10:duration=$1" --camera-format lavfi; }
  cases=(  # how|exit code|frames recorded (lo-hi)|camera seconds|pictures kept
    "q|0|10-10|1|yes"
    "Escape|0|10-10|1|yes"
    "close|0|10-10|1|yes"
    "INT|130|10-10|1|yes"
    "TERM|130|10-10|1|yes"
    "HUP|130|10-10|1|yes"
    "lost|1|10-10|1|yes"
    "ends|4|10-10|1|yes"
    "KILL|137|10-10|1|no"
    "KILL-all|137|18-30|3|no"  # the last second (10 frames) may be lost, and a couple more
    "INT-INT|130|10-10|1|yes"
  )
  for c in "${cases[@]}"; do
    IFS='|' read -r how want range seconds pictures <<<"$c"
    rm -f "$scratch"/take.mkv "$scratch"/last.png "$scratch"/window.png "$scratch"/*.pid
    : >"$scratch/live.err"
    echo hangs >"$scratch/mode"
    [ "$how" = ends ] && echo ends >"$scratch/mode"
    : >"$scratch/recorder-mode"
    [ "$how" = INT-INT ] && echo lingers >"$scratch/recorder-mode"
    display=$DISPLAY xvfb=
    if [ "$how" = lost ]; then  # a server of its own, to be ended under the run
      Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$scratch/xvfb.display" 2>/dev/null &
      xvfb=$!
      for ((t = 0; t < 100; ++t)); do [ -s "$scratch/xvfb.display" ] && break; sleep 0.1; done
      [ -s "$scratch/xvfb.display" ] || fail "lost: the X server of its own did not start"
      display=:$(cat "$scratch/xvfb.display")
    fi
    frames=()
    [ "$how" = ends ] && frames=(--frames 30)
    DISPLAY=$display "$live" --window 320x180 $(camera "$seconds") --fps 10 "${frames[@]}" --record "$scratch/take.mkv" \
      --snapshot "$scratch/last.png" --screenshot "$scratch/window.png" 2>"$scratch/live.err" &
    pid=$!
    if [ "$how" != ends ]; then
      await "no frame from the input" 1200 "$pid" || fail "$how: the run never waited: $(cat "$scratch/live.err")"
    fi
    case $how in
      q | Escape)
        window=$(xdotool search --sync --name '^qv-live$' | head -1)
        xdotool mousemove --window "$window" 10 10 key --window "$window" "$how" ;;
      close) "$closer" "$(xdotool search --sync --name '^qv-live$' | head -1)" || fail "close: not sent" ;;
      INT | TERM | HUP) kill -s "$how" "$pid" ;;
      lost) kill -TERM "$xvfb" ;;
      KILL)
        kids=$(ps -o pid= --ppid "$pid")
        kill -KILL "$pid" ;;
      KILL-all)  # its recorder and decoder first, so that nothing ends the file
        kill -KILL $(ps -o pid= --ppid "$pid") && kill -KILL "$pid" ;;
      INT-INT)
        kill -INT "$pid"
        await "finishing the recording" 300 "$pid" || fail "INT-INT: the recording was never finished: $(cat "$scratch/live.err")"
        kill -INT "$pid" ;;
    esac
    for ((t = 0; t < 300; ++t)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
      kill -KILL "$pid"
      fail "$how: the run still runs 30 s after it was ended: $(cat "$scratch/live.err")"
    fi
    wait "$pid"
    got=$?
    # Killed, qv-live leaves its recorder to end the file on its own; ended at once, to its wrapper.
    case $how in
      KILL) for k in $kids; do
              [ "$k" = "$(cat "$scratch/decoder.pid")" ] || until_gone "$k" || fail "KILL: the recorder never ended"
            done ;;
      INT-INT) for ((t = 0; t < 300; ++t)); do [ -s "$scratch/recorder.pid" ] && break; sleep 0.1; done ;;
    esac
    [ -n "$xvfb" ] && { kill "$xvfb" 2>/dev/null; wait "$xvfb"; }
    # What the run would have ended itself: gone already unless qv-live was killed.
    for p in decoder recorder; do
      [ -s "$scratch/$p.pid" ] || continue
      if kill -0 "$(cat "$scratch/$p.pid")" 2>/dev/null; then
        kill -KILL "$(cat "$scratch/$p.pid")"
        case $how in KILL* | INT-INT) ;; *) fail "$how: the $p outlived the run" ;; esac
      fi
    done
    [ "$got" = "$want" ] || fail "$how: exit $got, not $want: $(cat "$scratch/live.err")"
    shown=$(recorded "$scratch/take.mkv")
    n=${shown##*,}
    [ "${shown%,*}" = "64,36" ] && [ "$n" -ge "${range%-*}" ] && [ "$n" -le "${range#*-}" ] ||
      fail "$how: the recording has width,height,frames \"$shown\", not 64,36,$range"
    ffmpeg -v error -i "$scratch/take.mkv" -f null - 2>"$scratch/decode.err"
    case $how in KILL-all) ;; *)  # ended: no decoding error at all
      [ -s "$scratch/decode.err" ] && fail "$how: the recording decodes with errors: $(cat "$scratch/decode.err")" ;;
    esac
    if [ "$pictures" = yes ]; then
      is_png "$scratch/last.png" || fail "$how: no snapshot: $(cat "$scratch/live.err")"
      is_png "$scratch/window.png" || fail "$how: no screenshot: $(cat "$scratch/live.err")"
    fi
    echo "live-test: endings: $how: exit $got, $n frames recorded"
  done
  ;;
*)
  fail "unknown group $group"
  ;;
esac
echo "live-test: $group passed"

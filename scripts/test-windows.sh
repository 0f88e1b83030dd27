#!/usr/bin/env bash
# The Windows test: cross-builds the DLLs and our Windows hosts (scripts/build-windows.sh),
# checks the DLLs' exports, runs the host under Wine on a virtual X display (Wine's
# opengl32 reaches Mesa's llvmpipe through GLX) and compares its identity answers and frames
# with the Linux build's (build/tools/crosscheck/qv-crosscheck): equal answers, frames within one 8-bit
# step, no context-state violation, no GL object left after de-instantiate. When the DLL
# has the performance log, also checks that FX_PERF writes a line to Documents\QuorFX. Quor
# Alpha the same way with its own host and cases (qa-winhost under Wine against qa-crosscheck).
# Then the frei0r filters quor_vantor.dll and quor_alpha.dll: our MLT-like host qv-frei0r-drive.exe
# under Wine against the same host on the Linux filter (equal frames, and its own checks), and a clean
# failure where no OpenGL 4.1 context can be made, and which host it believes loaded it.
# Its frames stay in build-windows/frei0r-frames/.
#
# Installs wine64 and Xvfb when missing; skips (exit 0) with a message only when they cannot
# be installed. Stops the X server and the Wine server it started. Frames and PNGs of both
# builds are left in build-windows/crosscheck/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$(date +%s)

# --- Wine and a virtual display --------------------------------------------------------
packages=(wine64 xvfb libgl1 libglx-mesa0 libgl1-mesa-dri)
if ! scripts/install-packages.sh "${packages[@]}"; then
  echo "test-windows: SKIPPED: cannot install ${packages[*]} (Wine and Xvfb are needed to run the Windows DLL)"
  exit 0
fi
wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver64
if [ ! -x "$wine" ]; then
  echo "test-windows: SKIPPED: wine64 is installed but has no loader at $wine"
  exit 0
fi

# --- builds ------------------------------------------------------------------------------
scripts/build-windows.sh
if [ ! -x build/tools/crosscheck/qv-crosscheck ]; then
  scripts/install-deps.sh
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_TESTS=ON
fi
cmake --build build -j"$(nproc)" --target QuorVantor qv-crosscheck quor_vantor quor_alpha qv-frei0r-drive QuorAlpha qa-crosscheck

dll=$root/build-windows/QuorVantor.dll
winhost=$root/build-windows/tools/crosscheck/windows/qv-winhost.exe
out=$root/build-windows/crosscheck
rm -rf "$out"
mkdir -p "$out"

# --- run ---------------------------------------------------------------------------------
export WINEPREFIX=$root/build-windows/wine-prefix
# Wine links the user's Documents folder into the home folder: keep it out of the real one.
export HOME=$root/build-windows/wine-home
mkdir -p "$HOME"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts
xvfb_pid=""
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 320x240x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
display=$(tr -d '[:space:]' <"$display_file")
rm -f "$display_file"
if [ -z "$display" ]; then
  echo "test-windows: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$display"

# Z: is the Unix root in every Wine prefix.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "test-windows: creating the Wine prefix $WINEPREFIX"
  "$wine" wineboot -u >/dev/null 2>&1 || true
  "$wineserver" -w || true
fi

status=0
echo "test-windows: qv-winhost under Wine"
"$wine" "$(winpath "$winhost")" --plugin "$(winpath "$dll")" --out "$(winpath "$out")" || status=1
echo "test-windows: qv-crosscheck against the Linux build"
build/tools/crosscheck/qv-crosscheck --plugin build/QuorVantor.so --windows "$out" --png "$out" || status=1

# Quor Alpha the same way, with its own cases (tests/keyer/alpha_cross_cases.h).
alpha_out=$root/build-windows/crosscheck-alpha
rm -rf "$alpha_out"
mkdir -p "$alpha_out"
echo "test-windows: qa-winhost under Wine on QuorAlpha.dll"
"$wine" "$(winpath "$root/build-windows/tests/keyer/windows/qa-winhost.exe")" --plugin "$(winpath "$root/build-windows/QuorAlpha.dll")" \
  --out "$(winpath "$alpha_out")" || status=1
echo "test-windows: qa-crosscheck against the Linux build"
build/tests/keyer/qa-crosscheck --plugin build/QuorAlpha.so --windows "$alpha_out" || status=1

# The performance log resolves the Documents folder at run time (SHGetFolderPathW).
if grep -q SHGetFolderPathW "$dll"; then
  echo "test-windows: performance log under Wine"
  "$wine" "$(winpath "$winhost")" --plugin "$(winpath "$dll")" --perf-log || status=1
else
  echo "test-windows: this DLL has no performance log; its check is left out"
fi

# --- the frei0r filter quor_vantor.dll ------------------------------------------------------
# qv-frei0r-drive plays its cases as MLT does (throwaway instance, every control by index each
# frame, seconds, a seek, two threads, a thread that ends, the caller's context kept) on the
# Windows filter under Wine and on the Linux filter; the frames must be equal byte for byte:
# both reach the same Mesa llvmpipe (Wine's opengl32 through GLX, Linux through EGL) and the
# CPU side is the same code, so nothing rounds differently.
filter_dll=$root/build-windows/frei0r/quor_vantor.dll
drive_exe=$root/build-windows/tests/frei0r/qv-frei0r-drive.exe
drive=$root/build/tests/frei0r/qv-frei0r-drive
frames=$root/build-windows/frei0r-frames
rm -rf "$frames"
mkdir -p "$frames"
# Quor Alpha's filter quor_alpha.dll the same way, with its own cases (the driver picks them by
# the name the filter reports).
for row in "quor_vantor:Quor Vantor" "quor_alpha:Quor Alpha"; do
  filter=${row%%:*} name=${row#*:}
  mkdir -p "$frames/windows-$filter" "$frames/linux-$filter"
  echo "test-windows: qv-frei0r-drive under Wine on $filter.dll"
  "$wine" "$(winpath "$drive_exe")" --filter "$(winpath "$root/build-windows/frei0r/$filter.dll")" \
    --out "$(winpath "$frames/windows-$filter")" || status=1
  echo "test-windows: qv-frei0r-drive on the Linux filter $filter.so"
  "$drive" --filter "build/frei0r/$filter.so" --out "$frames/linux-$filter" || status=1
  echo "test-windows: the Windows filter's frames against the Linux filter's ($filter)"
  "$drive" compare "$frames/linux-$filter" "$frames/windows-$filter" 0 "$name" || status=1
done

# No OpenGL 4.1 core context: f0r_construct returns null and one line on stderr says what is
# missing, the same line through OutputDebugStringA (Wine's debugstr channel shows it). Mesa
# held to OpenGL 3.3; Wine without its X11 driver (no desktop, no GL driver at all).
while read -r name setting; do
  code=0
  env "$setting" WINEDEBUG=-all,+debugstr "$wine" "$(winpath "$drive_exe")" --filter "$(winpath "$filter_dll")" \
    --no-context >"$frames/$name.out" 2>"$frames/$name.err" || code=$?
  lines=$(grep -c "^Quor Vantor (frei0r): no OpenGL 4.1 core context: " "$frames/$name.err" || true)
  debug=$(grep -c "OutputDebugStringA \"Quor Vantor (frei0r): no OpenGL 4.1 core context: " "$frames/$name.err" || true)
  if [ $code -eq 0 ] && [ "$lines" -eq 1 ] && [ "$debug" -eq 1 ]; then
    echo "ok   no context ($name): $(grep -m1 "^Quor Vantor" "$frames/$name.err" | tr -d '\r')"
  else
    echo "FAIL no context ($name): exit $code, $lines lines on stderr, $debug through OutputDebugStringA"
    cat "$frames/$name.out" "$frames/$name.err"
    status=1
  fi
done <<CASES
gl-3.3 MESA_GL_VERSION_OVERRIDE=3.3
no-x11-driver WINEDLLOVERRIDES=$WINEDLLOVERRIDES;winex11.drv=d
CASES

# Instances made on one thread and destroyed on another, round after round: the hidden GL
# windows stay one per thread instead of piling up.
echo "test-windows: qv-frei0r-windows under Wine on quor_vantor.dll"
"$wine" "$(winpath "$root/build-windows/tests/frei0r/qv-frei0r-windows.exe")" --filter "$(winpath "$filter_dll")" |
  tr -d '\r' | tee "$frames/windows.out"
grep -qx ok "$frames/windows.out" || status=1

# Which program loaded the filter, from stand-ins named as the hosts' Windows DLLs (MLT is
# told before ffmpeg: Shotcut and Kdenlive carry ffmpeg's DLLs too).
tests_dir=$root/build-windows/tests/frei0r
while IFS='|' read -r expected libraries; do
  args=()
  for library in $libraries; do args+=("$(winpath "$tests_dir/$library")"); done
  found=$("$wine" "$(winpath "$tests_dir/qv-frei0r-host-program.exe")" "${args[@]}" | tr -d '\r' || true)
  if [ "$found" = "$expected" ]; then echo "ok   host program: ${libraries:-no host library}: $found"; else
    echo "FAIL host program: ${libraries:-no host library}: \"$found\", expected \"$expected\""; status=1; fi
done <<CASES
an unknown host|
MLT|libmlt-7.dll avfilter-9.dll
GStreamer|gstreamer-1.0-0.dll
ffmpeg|avfilter-9.dll
CASES

echo "test-windows: $([ $status -eq 0 ] && echo passed || echo FAILED) in $(($(date +%s) - started)) s"
exit $status

#!/usr/bin/env bash
# A test host that crashes leaves its backtrace in the log (testhost/crash_backtrace.h): each host
# below is started, sent SIGSEGV once its handler is in place, and must die of SIGSEGV (exit
# status 139, so a crash still fails its test) with the report and at least one frame of its
# own executable on stderr.
#   crash_backtrace_test.sh QV_TWO_THREADS QV_FREI0R_THREADS
set -u
hosts=("$1 --rounds 6 --frames 40" "$2 --frames 40")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for command in "${hosts[@]}"; do
  program=${command%% *}
  name=$(basename "$program")
  log="$work/$name.log"
  $command > /dev/null 2> "$log" &
  pid=$!
  # Wait until the process runs the host (not the shell's child before exec, which catches
  # SIGSEGV too) and catches SIGSEGV (bit 11 of SigCgt), or has ended.
  while kill -0 "$pid" 2> /dev/null; do
    [ "$(readlink "/proc/$pid/exe" 2> /dev/null)" = "$(readlink -f "$program")" ] || { sleep 0.05; continue; }
    caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2> /dev/null)
    [ -n "$caught" ] && (( (16#$caught >> 10) & 1 )) && break
    sleep 0.05
  done
  kill -SEGV "$pid" 2> /dev/null
  wait "$pid"
  status=$?
  problems=()
  [ "$status" -eq 139 ] || problems+=("exit status $status, not 139 (SIGSEGV)")
  grep -q "^$name: SIGSEGV (signal 11" "$log" || problems+=("no report line")
  grep -q "$name(" "$log" || problems+=("no frame of $name")
  grep -q "^end of backtrace$" "$log" || problems+=("the backtrace did not end")
  if [ ${#problems[@]} -eq 0 ]; then
    echo "$name: backtrace of $(grep -c '\[0x' "$log") frames, exit status $status"
  else
    failed=1
    echo "$name: ${problems[*]}; its stderr:"
    cat "$log"
  fi
done
exit $failed

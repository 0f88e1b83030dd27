# Sourced by the editor tests and scripts/editor-screenshots.sh: an editor run of its own.
# Needs $work (a temporary folder); $editor_seconds cuts a run off (150 s by default).

# in_editor NAME COMMAND...: runs COMMAND (a script of steps) under its own Xvfb, HOME and
# TMPDIR (a killed run leaves lock files there), in $work/NAME.
in_editor() {
  local name=$1
  shift
  local home=$work/$name/home
  mkdir -p "$home" "$work/$name/tmp"
  chmod 700 "$work/$name/tmp"
  (cd "$work/$name" && HOME=$home TMPDIR=$work/$name/tmp XDG_RUNTIME_DIR=$work/$name/tmp \
    XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share \
    timeout -k 5 "${editor_seconds:-150}" xvfb-run -a -s "-screen 0 1280x800x24" "$@")
}

# stop PID: asks, then insists (an editor may wait in a dialog about the unsaved project).
stop() {
  kill "$1" 2> /dev/null
  for _ in 1 2 3 4 5; do kill -0 "$1" 2> /dev/null || return 0; sleep 1; done
  kill -9 "$1" 2> /dev/null
}
export -f stop

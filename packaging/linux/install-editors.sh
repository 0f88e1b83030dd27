#!/usr/bin/env bash
# Puts Quor Vantor and Quor Alpha into Kdenlive and Shotcut (Debian/Ubuntu packages or Shotcut's
# own tarball), from the unpacked Linux download this script sits in; each filter whose library
# is in the download (quor_vantor.so, quor_alpha.so):
# - the library into ~/.frei0r-1/lib/, where MLT (Kdenlive, Shotcut, melt), ffmpeg and
#   GStreamer look;
# - Kdenlive's description into ~/.local/share/kdenlive/effects/, and the effect into its group
#   of Kdenlive's list ("Stylize", "Alpha, Mask and Keying") through a copy of Kdenlive's group
#   list in ~/.local/share/kdenlive/ (run this again after upgrading Kdenlive, so the copy follows it);
# - Shotcut's filter folder into Shotcut's own filters folder (Shotcut reads no user folder):
#   only after you say yes, with sudo when that folder is not yours;
# - the OBS Studio module into ~/.config/obs-studio/plugins/quor-vantor/ (bin/64bit/ with the
#   module and the FFGL plug-ins it drives beside it, data/).
#   install-editors.sh              installs (asks before touching Shotcut's folder)
#   install-editors.sh --yes        installs without asking
#   install-editors.sh --uninstall  removes all of it again (both filters), with the presets
#                   Shotcut wrote for them (the looks, and any saved in Shotcut)
#   install-editors.sh --shotcut-filters DIR   Shotcut's filters folder, when it is not the one
#                   beside the shotcut on PATH (Shotcut's own tarball: the share/shotcut/qml/filters in it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mode=install assume_yes=false shotcut_filters=""
while [ $# -gt 0 ]; do
  case $1 in
    --yes) assume_yes=true ;;
    --uninstall) mode=uninstall ;;
    --shotcut-filters) shotcut_filters=$(cd "${2:?}" && pwd); shift ;;
    *) echo "usage: install-editors.sh [--yes] [--uninstall] [--shotcut-filters DIR]" >&2; exit 2 ;;
  esac
  shift
done
data=${XDG_DATA_HOME:-$HOME/.local/share}
frei0r_dir=$HOME/.frei0r-1/lib
kdenlive_dir=$data/kdenlive
obs_dir=${XDG_CONFIG_HOME:-$HOME/.config}/obs-studio/plugins/quor-vantor
# The filters of the family; Shotcut keeps the presets it writes for one (the README's looks,
# when the filter is first added, and those saved in it) in presets/frei0r.<filter>.
all_filters="quor_vantor quor_alpha"
filters=""
for f in $all_filters; do [ -f "$here/$f.so" ] && filters="$filters $f"; done
shotcut_presets=$data/Meltytech/Shotcut/presets
say() { echo "install-editors: $*"; }

# Shotcut's filters folder: <its folder>/../share/shotcut/qml/filters, found from its executable.
if [ -z "$shotcut_filters" ] && command -v shotcut > /dev/null; then
  shotcut_bin=$(readlink -f "$(command -v shotcut)")
  candidate=$(dirname "$shotcut_bin")/../share/shotcut/qml/filters
  [ -d "$candidate" ] && shotcut_filters=$(cd "$candidate" && pwd)
fi
# With sudo only when the folder is not ours (Shotcut's tarball unpacked in the home folder is).
as_owner() {
  if [ -w "$shotcut_filters" ]; then "$@"; else sudo "$@"; fi
}
ask() {
  $assume_yes && return 0
  local answer
  read -r -p "$1 [y/N] " answer
  [ "$answer" = y ] || [ "$answer" = Y ]
}

if [ $mode = uninstall ]; then
  for f in $all_filters; do rm -f "$frei0r_dir/$f.so" "$kdenlive_dir/effects/frei0r_$f.xml"; done
  # The effects out of the user's copy of Kdenlive's groups; the copy goes when nothing else of
  # the user's is in it (Kdenlive then reads its own again).
  rc=$kdenlive_dir/kdenliveeffectscategory.rc
  if [ -f "$rc" ] && grep -q -e "frei0r.quor_vantor" -e "frei0r.quor_alpha" "$rc"; then
    "$here/editors/kdenlive/add-to-category.sh" --remove "$rc" > "$rc.new"
    if cmp -s "$rc.new" /usr/share/kdenlive/kdenliveeffectscategory.rc; then rm -f "$rc" "$rc.new"; else mv "$rc.new" "$rc"; fi
  fi
  say "removed the filters and Kdenlive's descriptions"
  if [ -d "$obs_dir" ]; then
    rm -rf "$obs_dir"
    say "removed the OBS module"
  fi
  for f in $all_filters; do
    if [ -d "$shotcut_presets/frei0r.$f" ]; then
      rm -rf "$shotcut_presets/frei0r.$f"
      say "removed Shotcut's presets of the filter ($shotcut_presets/frei0r.$f)"
    fi
  done
  for f in $all_filters; do
    if [ -n "$shotcut_filters" ] && [ -d "$shotcut_filters/$f" ] && ask "Remove $shotcut_filters/$f?"; then
      as_owner rm -rf "$shotcut_filters/$f"
      say "removed Shotcut's filter folder $f"
    fi
  done
  exit 0
fi

mkdir -p "$frei0r_dir" "$kdenlive_dir/effects"
for f in $filters; do
  install -m 644 "$here/$f.so" "$frei0r_dir/"
  say "filter: $frei0r_dir/$f.so"
  install -m 644 "$here/editors/kdenlive/frei0r_$f.xml" "$kdenlive_dir/effects/"
  say "Kdenlive: $kdenlive_dir/effects/frei0r_$f.xml"
done
groups=/usr/share/kdenlive/kdenliveeffectscategory.rc
[ -f "$kdenlive_dir/kdenliveeffectscategory.rc" ] && groups=$kdenlive_dir/kdenliveeffectscategory.rc
if [ -f "$groups" ]; then
  "$here/editors/kdenlive/add-to-category.sh" "$groups" > "$kdenlive_dir/kdenliveeffectscategory.rc.new"
  mv "$kdenlive_dir/kdenliveeffectscategory.rc.new" "$kdenlive_dir/kdenliveeffectscategory.rc"
  while read -r service group; do say "Kdenlive: $service listed under \"$group\""; done < "$here/editors/kdenlive/category.txt"
else
  say "Kdenlive's group list is not installed here: the effects will be listed under \"Misc\""
fi

# OBS: the module with the plug-ins of this folder beside it (Quor Alpha when it is here).
if [ -f "$here/obs/quor-vantor.so" ]; then
  rm -rf "$obs_dir"
  mkdir -p "$obs_dir/bin/64bit" "$obs_dir/data"
  install -m 644 "$here/obs/quor-vantor.so" "$here/QuorVantor.so" "$obs_dir/bin/64bit/"
  [ -f "$here/QuorAlpha.so" ] && install -m 644 "$here/QuorAlpha.so" "$obs_dir/bin/64bit/"
  say "OBS: $obs_dir (restart OBS; the filters are \"Quor Vantor\" and \"Quor Alpha\")"
fi

if [ -z "$shotcut_filters" ]; then
  say "Shotcut: not found on PATH; nothing done for it (see README.txt for its Flatpak, Snap and AppImage)"
  exit 0
fi
if ask "Copy Shotcut's filter folders ($(echo $filters)) into $shotcut_filters$([ -w "$shotcut_filters" ] || echo " (with sudo)")?"; then
  for f in $filters; do
    as_owner rm -rf "$shotcut_filters/$f"
    as_owner cp -r "$here/editors/shotcut/$f" "$shotcut_filters/"
    as_owner chmod -R a+rX "$shotcut_filters/$f"
    say "Shotcut: $shotcut_filters/$f (a Shotcut update may remove it: run this again)"
  done
else
  say "Shotcut: left alone"
fi
say "restart Kdenlive and Shotcut; the effects are \"Quor Vantor\" and \"Quor Alpha\" (Quor Alpha first, then Quor Vantor with Scope \"Person\")"

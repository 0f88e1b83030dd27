#!/usr/bin/env bash
# Proves that install-editors.sh puts each filter of a download (quor_vantor, quor_alpha) into
# the editors and takes it out again, in a made-up home with a made-up Shotcut filters folder:
# the library in ~/.frei0r-1/lib/, Kdenlive's description in its effects folder and the effect in
# its group of Kdenlive's list (Quor Vantor "Stylize", Quor Alpha "Alpha, Mask and Keying"),
# Shotcut's folder; --uninstall leaves no file behind (the presets Shotcut wrote for the filters
# included). A download with only quor_vantor.so gets only Quor Vantor's files.
#   install_editors_test.sh SOURCE_DIR FILTER_DIR
set -uo pipefail
source_dir=$(cd "$1" && pwd) filter_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
groups=/usr/share/kdenlive/kdenliveeffectscategory.rc

# download FOLDER FILTER...: a download's layout with these filters' libraries.
download() {
  local dir=$1
  shift
  mkdir -p "$dir"
  for f in "$@"; do cp "$filter_dir/$f.so" "$dir/"; done
  cp -r "$source_dir/packaging/editors" "$dir/"
  cp "$source_dir/packaging/linux/install-editors.sh" "$dir/"
}
# run HOME ARGS...: install-editors.sh of $dir in that home.
run() {
  local home=$1
  shift
  HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config bash "$dir/install-editors.sh" --yes \
    --shotcut-filters "$home/shotcut-filters" "$@"
}

# filter, Kdenlive's group: the filters of a full download.
table='quor_vantor Stylize
quor_alpha Alpha, Mask and Keying'
dir=$work/full home=$work/home-full
download "$dir" quor_vantor quor_alpha
mkdir -p "$home/shotcut-filters"
run "$home" > "$work/install.log" 2>&1 || fail "install-editors.sh failed: $(cat "$work/install.log")"
while read -r filter group; do
  cmp -s "$home/.frei0r-1/lib/$filter.so" "$dir/$filter.so" && echo "ok   $filter: the library installed" ||
    fail "$filter: the library is not in ~/.frei0r-1/lib"
  cmp -s "$home/.local/share/kdenlive/effects/frei0r_$filter.xml" "$dir/editors/kdenlive/frei0r_$filter.xml" &&
    echo "ok   $filter: Kdenlive's description installed" || fail "$filter: Kdenlive's description is not installed"
  diff -r "$home/shotcut-filters/$filter" "$dir/editors/shotcut/$filter" > /dev/null &&
    echo "ok   $filter: Shotcut's folder installed" || fail "$filter: Shotcut's folder is not installed"
  if [ -f "$groups" ]; then
    listed=$(awk -v id="frei0r.$filter" '/<group list="/ { list = $0 } /<text>/ && index(list, "\"" id ",") { print; exit }' \
      "$home/.local/share/kdenlive/kdenliveeffectscategory.rc")
    [[ "$listed" == *"<text>$group</text>"* ]] && echo "ok   $filter: in Kdenlive's group \"$group\"" ||
      fail "$filter: not in Kdenlive's group \"$group\" (${listed:-in none})"
  fi
done <<< "$table"
for filter in quor_vantor quor_alpha; do
  mkdir -p "$home/.local/share/Meltytech/Shotcut/presets/frei0r.$filter"
  : > "$home/.local/share/Meltytech/Shotcut/presets/frei0r.$filter/a%20look"
done
run "$home" --uninstall > "$work/uninstall.log" 2>&1 || fail "install-editors.sh --uninstall failed: $(cat "$work/uninstall.log")"
left=$(find "$home" -type f)
[ -z "$left" ] && echo "ok   --uninstall leaves no file behind" || fail "--uninstall left $left"

# A download with Quor Vantor alone.
dir=$work/vantor home=$work/home-vantor
download "$dir" quor_vantor
mkdir -p "$home/shotcut-filters"
run "$home" > "$work/install.log" 2>&1 || fail "install-editors.sh (Quor Vantor alone) failed: $(cat "$work/install.log")"
installed=$(cd "$home" && find .frei0r-1 .local/share/kdenlive/effects shotcut-filters -mindepth 1 -maxdepth 1 | sort | tr '\n' ' ')
expected=".frei0r-1/lib .local/share/kdenlive/effects/frei0r_quor_vantor.xml shotcut-filters/quor_vantor "
[ "$installed" = "$expected" ] && echo "ok   a download without quor_alpha.so installs Quor Vantor alone" ||
  fail "a download without quor_alpha.so installed \"$installed\", expected \"$expected\""

[ $failures -eq 0 ] && echo passed || echo "$failures FAILED"
exit $((failures > 0))

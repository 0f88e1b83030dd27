#!/usr/bin/env bash
# What a newcomer reads in the editors' description files (packaging/editors/), without running
# an editor: Kdenlive's tooltips come in lines of at most 64 characters (it shows each as one
# line, up to about 1250 pixels wide otherwise), in both filters' files; Blur (Quor Vantor) and
# Grow (Quor Alpha) show their unit in both editors, and Grow, the one slider not starting at 0,
# shows its default as 0 px in both (Kdenlive: MLT value x factor + offset); Shotcut's
# panel has no heading that only repeats the one control under it ("Studio 3D" over "Studio
# 3D"); no tooltip points at a picture that only the README has; and Mask Source's tooltip says
# in plain words what "Alpha (QuorAlpha)" takes.
#   descriptions_read_well.sh EDITORS_DIR
set -uo pipefail
dir=$1
kdenlive=$dir/kdenlive/frei0r_quor_vantor.xml ui=$dir/shotcut/quor_vantor/ui.qml
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

for filter in quor_vantor quor_alpha; do
  longest=$(awk '/<comment>/ { inside = 1 } inside { line = $0; sub(/^ *<comment>/, "", line); sub(/<\/comment>.*/, "", line);
    gsub(/&quot;/, "\"", line); gsub(/&lt;/, "<", line); gsub(/&gt;/, ">", line); gsub(/&amp;/, "\\&", line);
    if (length(line) > max) { max = length(line); text = line } } /<\/comment>/ { inside = 0 } END { print max "|" text }' \
    "$dir/kdenlive/frei0r_$filter.xml")
  [ "${longest%%|*}" -le 64 ] && echo "ok   kdenlive $filter: tooltip lines of at most 64 characters" ||
    fail "kdenlive $filter: a tooltip line of ${longest%%|*} characters: ${longest#*|}"
done

# filter, slider, its parameter index, its QML id: the sliders with a unit.
while read -r filter name index id; do
  grep -q "<parameter type=\"animated\" name=\"$index\" .* suffix=\" px\">" "$dir/kdenlive/frei0r_$filter.xml" &&
    echo "ok   kdenlive $filter: $name in px" || fail "kdenlive $filter: $name has no unit"
  awk -v id="id: ${id}Slider" '$0 ~ id { found = 1 } found && /suffix: . px./ { ok = 1 } found && /^ *}/ { exit } END { exit !ok }' \
    "$dir/shotcut/$filter/ui.qml" && echo "ok   shotcut $filter: $name in px" || fail "shotcut $filter: $name has no unit"
done << 'TABLE'
quor_vantor Blur 1 blur
quor_alpha Grow 3 grow
TABLE

# Grow's default (0 px, the MLT value 0.5) as each editor shows it.
shown=$(sed -n 's/.*<parameter type="animated" name="3" default="\([^"]*\)" min="[^"]*" max="[^"]*" factor="\([^"]*\)" offset="\([^"]*\)".*/\1 \2 \3/p' \
  "$dir/kdenlive/frei0r_quor_alpha.xml" | awk '{ print $1 * $2 + $3 }')
[ "$shown" = 0 ] && echo "ok   kdenlive quor_alpha: Grow's default shows as 0" || fail "kdenlive quor_alpha: Grow's default shows as \"$shown\""
expression=$(sed -n 's/.*growSlider.value = shown(sliderValue(paramGrow, 3, position) \(.*\), 1);/\1/p' "$dir/shotcut/quor_alpha/ui.qml")
shown=$(awk "BEGIN { print 0.5 $expression }")
[ -n "$expression" ] && [ "$shown" = 0 ] && echo "ok   shotcut quor_alpha: Grow's default shows as 0" ||
  fail "shotcut quor_alpha: Grow's default shows as \"$shown\" (\"$expression\")"

for name in "Studio 3D" "Render Scale"; do
  labels=$(grep -c "text: qsTr('$name')" "$ui")
  [ "$labels" = 1 ] && echo "ok   shotcut: \"$name\" once, not as a heading over itself" ||
    fail "shotcut: \"$name\" is labelled $labels times"
done

bad=$(grep -h -i -e "in pictures" -e "\](" "$kdenlive" "$ui")
[ -z "$bad" ] && echo "ok   no tooltip points at the README's pictures" || fail "a tooltip points at what is not there: $bad"

tip=$(awk '/<name>Mask Source<\/name>/ { found = 1 } found && /<comment>/ { inside = 1 } found && inside { printf "%s ", $0 }
  found && /<\/comment>/ { exit }' "$kdenlive")
grep -q -i "transparen" <<<"$tip" && grep -q "opaque" <<<"$tip" &&
  echo "ok   kdenlive: Mask Source's tooltip says what \"Alpha (QuorAlpha)\" takes" ||
  fail "kdenlive: Mask Source's tooltip does not explain \"Alpha (QuorAlpha)\": $tip"

[ $failures -eq 0 ] && echo passed || echo "$failures FAILED"
exit $((failures > 0))

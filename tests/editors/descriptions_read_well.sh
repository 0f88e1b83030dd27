#!/usr/bin/env bash
# What a newcomer reads in the editors' description files (packaging/editors/), without running
# an editor: Kdenlive's tooltips come in lines of at most 64 characters (it shows each as one
# line, up to about 1250 pixels wide otherwise); Blur shows its unit in both editors; Shotcut's
# panel has no heading that only repeats the one control under it ("Studio 3D" over "Studio
# 3D"); no tooltip points at a picture that only the README has; and Mask Source's tooltip says
# in plain words what "Alpha (QuorAlpha)" takes.
#   descriptions_read_well.sh EDITORS_DIR
set -uo pipefail
dir=$1
kdenlive=$dir/kdenlive/frei0r_quor_vantor.xml ui=$dir/shotcut/quor_vantor/ui.qml
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

longest=$(awk '/<comment>/ { inside = 1 } inside { line = $0; sub(/^ *<comment>/, "", line); sub(/<\/comment>.*/, "", line);
  gsub(/&quot;/, "\"", line); gsub(/&lt;/, "<", line); gsub(/&gt;/, ">", line); gsub(/&amp;/, "\\&", line);
  if (length(line) > max) { max = length(line); text = line } } /<\/comment>/ { inside = 0 } END { print max "|" text }' "$kdenlive")
[ "${longest%%|*}" -le 64 ] && echo "ok   kdenlive: tooltip lines of at most 64 characters" ||
  fail "kdenlive: a tooltip line of ${longest%%|*} characters: ${longest#*|}"

grep -q '<parameter type="animated" name="1" .* suffix=" px">' "$kdenlive" && echo "ok   kdenlive: Blur in px" ||
  fail "kdenlive: Blur has no unit"
awk '/id: blurSlider/ { found = 1 } found && /suffix: . px./ { ok = 1 } found && /^ *}/ { exit } END { exit !ok }' "$ui" &&
  echo "ok   shotcut: Blur in px" || fail "shotcut: Blur has no unit"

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

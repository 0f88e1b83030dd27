#!/usr/bin/env bash
# Prints Kdenlive's effect groups (its kdenliveeffectscategory.rc) with Quor Vantor in the group
# category.txt names, so that the effect is listed there rather than under "Misc". Kdenlive reads
# the first such file it finds, the user's before its own: install-editors.sh writes the result to
# ~/.local/share/kdenlive/kdenliveeffectscategory.rc.
#   add-to-category.sh /usr/share/kdenlive/kdenliveeffectscategory.rc > OUT
#   add-to-category.sh --remove RC > OUT   (the list without it again)
set -euo pipefail
group=$(cat "$(dirname "$0")/category.txt")
if [ "$1" = --remove ]; then
  group=""
  shift
fi
id=frei0r.quor_vantor
awk -v group="$group" -v id="$id" '
  function flush() { if (held != "") print held; held = "" }
  {
    line = $0
    # Out of every list first: the file may already hold it.
    while ((i = index(line, id ",")) > 0) line = substr(line, 1, i - 1) substr(line, i + length(id) + 1)
    while ((i = index(line, "," id "\"")) > 0) line = substr(line, 1, i - 1) substr(line, i + length(id) + 1)
  }
  line ~ /<group list="/ { flush(); held = line; next }
  group != "" && line ~ "<text>" group "</text>" && held != "" { sub(/list="/, "list=\"" id ",", held); found = 1 }
  { flush(); print line }
  END { flush(); if (group != "" && !found) { print "add-to-category: no group \"" group "\"" > "/dev/stderr"; exit 1 } }
' "$1"

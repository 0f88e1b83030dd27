#!/usr/bin/env bash
# Prints Kdenlive's effect groups (its kdenliveeffectscategory.rc) with each of our effects in the
# group category.txt names for it (one line per effect: "<MLT service> <group>", Quor Vantor in
# "Stylize", Quor Alpha in "Alpha, Mask and Keying"), so that they are listed there rather than
# under "Misc". Kdenlive reads the first such file it finds, the user's before its own:
# install-editors.sh writes the result to ~/.local/share/kdenlive/kdenliveeffectscategory.rc.
#   add-to-category.sh /usr/share/kdenlive/kdenliveeffectscategory.rc > OUT
#   add-to-category.sh --remove RC > OUT   (the list without them again)
set -euo pipefail
remove=false
if [ "$1" = --remove ]; then
  remove=true
  shift
fi
awk -v remove=$remove '
  function flush() { if (held != "") print held; held = "" }
  # category.txt first: the effects and their groups.
  FNR == NR { n++; id[n] = substr($0, 1, index($0, " ") - 1); group[n] = substr($0, index($0, " ") + 1); next }
  {
    line = $0
    # Out of every list first: the file may already hold them.
    for (e = 1; e <= n; e++) {
      while ((i = index(line, id[e] ",")) > 0) line = substr(line, 1, i - 1) substr(line, i + length(id[e]) + 1)
      while ((i = index(line, "," id[e] "\"")) > 0) line = substr(line, 1, i - 1) substr(line, i + length(id[e]) + 1)
    }
  }
  line ~ /<group list="/ { flush(); held = line; next }
  held != "" {
    for (e = 1; e <= n; e++)
      if (remove != "true" && index(line, "<text>" group[e] "</text>") > 0) { sub(/list="/, "list=\"" id[e] ",", held); found[e] = 1 }
  }
  { flush(); print line }
  END {
    flush()
    for (e = 1; e <= n; e++)
      if (remove != "true" && !found[e]) { print "add-to-category: no group \"" group[e] "\"" > "/dev/stderr"; failed = 1 }
    exit failed
  }
' "$(dirname "$0")/category.txt" "$1"

#!/usr/bin/env bash
# Checks a Windows DLL's table of exports and its imports, as hosts and editors see them:
#   check-windows-dll.sh DLL "EXPORTS" "ALLOWED_IMPORTS"
# EXPORTS: every exported name, space-separated, exactly (in any order). ALLOWED_IMPORTS: the
# DLLs it may import, space-separated, case-insensitive; a trailing * matches any ending
# (api-ms-win-*). A DLL of a compiler's runtime (libstdc++, libgcc, libwinpthread) fails.
# Prints one line with what it found; exit 1 on any difference.
set -euo pipefail
dll=$1 expected=$2 allowed=$3
objdump=$(command -v x86_64-w64-mingw32-objdump || command -v objdump)
dump=$("$objdump" -p "$dll")
exports=$(awk '/\[Ordinal\/Name Pointer\] Table/ { t = 1; next } t && /^\t\[/ { print $NF; next } t { t = 0 }' <<<"$dump" | sort | tr '\n' ' ')
want=$(tr ' ' '\n' <<<"$expected" | sed '/^$/d' | sort | tr '\n' ' ')
if [ "$exports" != "$want" ]; then
  echo "check-windows-dll: $dll exports \"$exports\", expected exactly \"$want\"" >&2
  exit 1
fi
imports=$(awk '/DLL Name:/ { print $3 }' <<<"$dump" | sort -u)
for name in $imports; do
  ok=0
  for pattern in $allowed; do
    # shellcheck disable=SC2053  # the pattern's * is meant as a glob
    [[ "${name,,}" == ${pattern,,} ]] && ok=1
  done
  if [ $ok -eq 0 ]; then
    echo "check-windows-dll: $dll imports $name (allowed: $allowed)" >&2
    exit 1
  fi
done
echo "check-windows-dll: $(basename "$dll") exports: $exports; imports: $(tr '\n' ' ' <<<"$imports")"

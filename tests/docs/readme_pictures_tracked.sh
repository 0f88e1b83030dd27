#!/usr/bin/env bash
# Proves that every picture README.md links is a file tracked by git (and present), so that a
# fresh clone and the repository browser show it.
# usage: readme_pictures_tracked.sh SOURCE_DIR   (exit 77, skipped, outside a git work tree)
set -euo pipefail
root=$1
readme=$root/README.md
if ! git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "readme-pictures: $root is not a git work tree: skipped"
  exit 77
fi
# Markdown images ![alt](path) and HTML <img src="path">.
mapfile -t pictures < <(
  grep -oE '!\[[^]]*\]\([^)[:space:]]+' "$readme" | sed -E 's/^.*\]\(//'
  grep -oE '<img[^>]*src="[^"]+"' "$readme" | sed -E 's/^.*src="//; s/"$//'
)
if [ ${#pictures[@]} -eq 0 ]; then
  echo "readme-pictures: found no picture link in $readme" >&2
  exit 1
fi
bad=0
for picture in "${pictures[@]}"; do
  case $picture in http://* | https://*) continue ;; esac
  if ! git -C "$root" ls-files --error-unmatch -- "$picture" >/dev/null 2>&1; then
    echo "readme-pictures: $picture is linked but not tracked by git (scripts/make-docs.sh makes it; git add it)" >&2
    bad=1
  elif [ ! -f "$root/$picture" ]; then
    echo "readme-pictures: $picture is tracked but missing from the work tree" >&2
    bad=1
  fi
done
echo "readme-pictures: ${#pictures[@]} linked pictures checked"
exit $bad

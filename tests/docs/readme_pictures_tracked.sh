#!/usr/bin/env bash
# Proves that every picture README.md and the pages in docs/ link is a file tracked by git (and
# present), so that a fresh clone and the repository browser show it (a page's links are
# relative to docs/), and that README.md links every page in docs/, so nothing moved there is
# out of reach.
# usage: readme_pictures_tracked.sh SOURCE_DIR   (exit 77, skipped, outside a git work tree)
set -euo pipefail
root=$1
if ! git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "readme-pictures: $root is not a git work tree: skipped"
  exit 77
fi
bad=0
checked=0
# Markdown images ![alt](path) and HTML <img src="path"> of one document.
pictures_of() {
  grep -oE '!\[[^]]*\]\([^)[:space:]]+' "$1" | sed -E 's/^.*\]\(//' || true
  grep -oE '<img[^>]*src="[^"]+"' "$1" | sed -E 's/^.*src="//; s/"$//' || true
}
documents=(README.md)
while IFS= read -r page; do documents+=("$page"); done < <(cd "$root" && ls docs/*.md 2>/dev/null)
for doc in "${documents[@]}"; do
  dir=$(dirname "$doc")
  mapfile -t pictures < <(pictures_of "$root/$doc")
  if [ "$doc" = README.md ] && [ ${#pictures[@]} -eq 0 ]; then
    echo "readme-pictures: found no picture link in README.md" >&2
    bad=1
  fi
  for picture in "${pictures[@]}"; do
    case $picture in http://* | https://*) continue ;; esac
    path=$picture
    [ "$dir" = . ] || path=$dir/$picture
    checked=$((checked + 1))
    if ! git -C "$root" ls-files --error-unmatch -- "$path" >/dev/null 2>&1; then
      echo "readme-pictures: $doc links $picture ($path), not tracked by git (scripts/make-docs.sh makes it; git add it)" >&2
      bad=1
    elif [ ! -f "$root/$path" ]; then
      echo "readme-pictures: $doc links $picture ($path), tracked but missing from the work tree" >&2
      bad=1
    fi
  done
done
# Every page in docs/ is linked from README.md as (docs/page.md) or (docs/page.md#anchor).
for doc in "${documents[@]:1}"; do
  if ! grep -qE "\]\($doc(#[^)]*)?\)" "$root/README.md"; then
    echo "readme-pictures: $doc is not linked from README.md" >&2
    bad=1
  fi
done
echo "readme-pictures: $checked linked pictures in ${#documents[@]} documents checked"
exit $bad

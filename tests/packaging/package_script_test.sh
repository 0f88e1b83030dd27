#!/usr/bin/env bash
# scripts/package-linux.sh from a newcomer's tree: with a build folder that is not configured
# it stops with its own message naming the commands to run (never sed's complaint about a
# missing CMakeCache.txt), and it packages from a build folder other than build/ when given
# one (the archive then holds that folder's two libraries, byte for byte once stripped).
#   package_script_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1 build_dir=$2
fail() { echo "package-script-test: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/empty"
code=0
"$source_dir/scripts/package-linux.sh" "$work/empty" >"$work/out" 2>"$work/err" || code=$?
[ "$code" = 1 ] || fail "an unconfigured folder: exit $code, not 1"
grep -q "sed:" "$work/err" && fail "an unconfigured folder: sed complains: $(cat "$work/err")"
grep -q "is not a configured build folder" "$work/err" && grep -q "cmake -S . -B $work/empty" "$work/err" ||
  fail "an unconfigured folder: the message does not say what to run: $(cat "$work/err")"

# Another folder than build/: a link to the given one, under another name.
ln -s "$build_dir" "$work/elsewhere"
"$source_dir/scripts/package-linux.sh" "$work/elsewhere" >"$work/out" 2>"$work/err" ||
  fail "from $work/elsewhere: exit $? $(cat "$work/err")"
archive=$(sed -n 's/^package-linux: //p' "$work/out" | tail -n 1)
[ -f "$archive" ] || fail "no archive named: $(tail -n 3 "$work/out")"
mkdir "$work/unpacked"
tar -xzf "$archive" -C "$work/unpacked"
strip --strip-debug -o "$work/filter.so" "$build_dir/frei0r/quor_vantor.so"
cmp -s "$work/filter.so" "$work"/unpacked/*/quor_vantor.so || fail "the archive's quor_vantor.so is not $build_dir's"
echo "package-script-test: an unconfigured folder is told what to run; $work/elsewhere packaged into $archive"

#!/usr/bin/env bash
# Cross-builds the Windows x86-64 plug-ins build-windows/QuorVantor.dll and QuorAlpha.dll, the
# frei0r filters build-windows/frei0r/quor_vantor.dll and quor_alpha.dll (and our Windows test hosts
# qv-winhost.exe, qa-winhost.exe and qv-frei0r-drive.exe) with Debian's mingw-w64.
#
# Installs what is missing (mingw-w64 with the posix thread model, dpkg-dev for unpacking
# source packages), fetches GLEW's Debian source package (adding deb-src entries for the
# suites apt already uses when there are none), builds GLEW once as a static library with
# GLEW_STATIC and caches it under build-windows/_deps, then configures the same CMake tree
# with cmake/mingw-w64-x86_64.cmake and builds it (through ccache when it is installed). The
# plug-in exports exactly plugMain and SetLogCallback, the filter exactly the frei0r entry
# points, both import only Windows system DLLs and opengl32 and neither carries the test host
# (checked at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-windows
deps=$build/_deps
target=x86_64-w64-mingw32

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# --- packages --------------------------------------------------------------------------
packages=(cmake make g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 dpkg-dev
          frei0r-plugins-dev python3)
scripts/install-packages.sh "${packages[@]}"

# --- GLEW, static, for mingw (cached) ---------------------------------------------------
glew_version=$(dpkg-query -W -f='${source:Version}' libglew-dev 2>/dev/null || true)
if [ -z "$glew_version" ]; then
  glew_version=$(apt-cache policy libglew-dev | awk '/Candidate:/ {print $2}')
fi
glew_prefix=$deps/glew-${glew_version//[^A-Za-z0-9.+-]/_}
glew_lib=$glew_prefix/lib/libglew32s.a

# Writes deb-src twins of the deb entries apt already uses, for Debian's own archive.
add_deb_src() {
  local list=/etc/apt/sources.list.d/quorvantor-deb-src.sources
  local tmp
  tmp=$(mktemp)
  # deb822 files: copy each "deb" paragraph as a "deb-src" paragraph.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    [ "$f" = "$list" ] && continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb($|[ \n])/ && /URIs:[^\n]*debian/ && !/Enabled: *no/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp"
  done
  # One-line sources.list entries.
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    sed -n -E 's/^deb (\[[^]]*\] )?([^ ]*debian[^ ]*) (.*)$/Types: deb-src\nURIs: \2\nSuites: \3\n/p' "$f" |
      awk '/^Suites:/ { n = split($0, w, " "); printf "Suites: %s\nComponents:", w[2]; for (i = 3; i <= n; i++) printf " %s", w[i]; print ""; next } { print }' >>"$tmp"
  done
  if [ ! -s "$tmp" ]; then
    rm -f "$tmp"
    echo "build-windows: no Debian deb entries found to mirror as deb-src" >&2
    return 1
  fi
  echo "build-windows: adding deb-src entries in $list"
  $SUDO install -m 0644 "$tmp" "$list"
  rm -f "$tmp"
}

if [ ! -f "$glew_lib" ]; then
  src=$deps/glew-src
  rm -rf "$src"
  mkdir -p "$src"
  if ! (cd "$src" && apt-get source --print-uris glew >/dev/null 2>&1); then
    if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
      add_deb_src
    fi
    $SUDO apt-get update
  fi
  (cd "$src" && apt-get source glew)
  glew_dir=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name 'glew-*' | head -n 1)
  if [ -z "$glew_dir" ] || [ ! -f "$glew_dir/src/glew.c" ]; then
    echo "build-windows: GLEW's source package has no src/glew.c" >&2
    exit 1
  fi
  obj=$src/glew.o
  ${target}-gcc-posix -O2 -DGLEW_STATIC -DGLEW_NO_GLU -I"$glew_dir/include" -c "$glew_dir/src/glew.c" -o "$obj"
  mkdir -p "$glew_prefix/lib" "$glew_prefix/include"
  rm -f "$glew_lib"
  ${target}-ar rcs "$glew_lib" "$obj"
  cp -rp "$glew_dir/include/GL" "$glew_prefix/include/"  # keep the times: no needless recompiles
  rm -rf "$src"
fi

# --- frei0r.h (a plain C header) on an include path of its own --------------------------
# The cross build must not see /usr/include, so the header is copied next to GLEW.
frei0r_include=$deps/frei0r/include
if ! cmp -s /usr/include/frei0r.h "$frei0r_include/frei0r.h"; then
  mkdir -p "$frei0r_include"
  cp /usr/include/frei0r.h "$frei0r_include/frei0r.h"
fi

# --- the plug-in, the filter and the Windows hosts ---------------------------------------
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" "${launcher[@]}" \
  -DFREI0R_INCLUDE_DIR="$frei0r_include" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DGLEW_USE_STATIC_LIBS=ON \
  -DGLEW_INCLUDE_DIR="$glew_prefix/include" \
  -DGLEW_STATIC_LIBRARY_RELEASE="$glew_lib"
cmake --build "$build" -j"$(nproc)"

# --- what the DLLs export and import ------------------------------------------------------
scripts/check-windows-dll.sh "$build/QuorVantor.dll" "plugMain SetLogCallback" \
  "kernel32.dll msvcrt.dll opengl32.dll user32.dll gdi32.dll advapi32.dll shell32.dll api-ms-win-*"
# Quor Alpha, the person keyer, the same way.
scripts/check-windows-dll.sh "$build/QuorAlpha.dll" "plugMain SetLogCallback" \
  "kernel32.dll msvcrt.dll opengl32.dll user32.dll gdi32.dll advapi32.dll shell32.dll api-ms-win-*"
# The filters go into an editor's folder beside DLLs of other versions: Windows' own and
# OpenGL only.
for filter in quor_vantor quor_alpha; do
  scripts/check-windows-dll.sh "$build/frei0r/$filter.dll" \
    "f0r_construct f0r_deinit f0r_destruct f0r_get_param_info f0r_get_param_value f0r_get_plugin_info f0r_init f0r_set_param_value f0r_update f0r_update2" \
    "kernel32.dll user32.dll gdi32.dll msvcrt.dll opengl32.dll"
done
# No DLL carries the test host (testhost/): its whole symbol table, as on Linux.
for dll in "$build/QuorVantor.dll" "$build/QuorAlpha.dll" "$build/frei0r/quor_vantor.dll" "$build/frei0r/quor_alpha.dll"; do
  cmake -DNM=x86_64-w64-mingw32-nm -DLIBRARY="$dll" -P "$root/tests/check_no_test_host.cmake"
  echo "check-no-test-host: $(basename "$dll") carries none of the test host"
done

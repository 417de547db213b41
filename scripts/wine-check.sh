#!/usr/bin/env bash
# make wine-check: runs the Windows build under Debian's Wine. The check programs of wincheck/
# load every deliverable, check its exports and call the entry points that need no kernel-mode
# graphics engine; colour_page converts one test page through every shipped profile with the
# cross-built colour engine, and its bytes must equal the Linux build's.
# Wine keeps its own prefix under build/wine; it runs headless and, since the monitor opens
# sockets, in a network namespace of its own with only the loopback up.
set -euo pipefail
cd "$(dirname "$0")/.."

readonly wine_dir="$PWD/build/wine"
readonly mingw="$PWD/build/mingw"
readonly linux="$PWD/build/default"
readonly colour="$wine_dir/colour"

step() { printf '== %s\n' "$*"; }
fail() {
  printf 'wine-check: %s\n' "$*" >&2
  exit 1
}

# The drive path under which Wine and the platform stand-in both see a host path.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# A check that hangs fails instead of holding CI; the bound is far above any normal run.
readonly check_seconds=600
run_windows() { timeout "$check_seconds" wine "$@"; }

profiles() { find "$linux/bin/profiles" -maxdepth 1 \( -name '*.icc' -o -name '*.icm' \) | sort; }

# Everything that runs Wine: inside the namespace, with the prefix's own server.
in_namespace() {
  ip link set lo up
  export WINEPREFIX="$wine_dir/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  # A server of this prefix left outside the namespace would make the sockets out there.
  wineserver -k 2>/dev/null || true
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    step "creating the Wine prefix $WINEPREFIX"
    wineboot --init >/dev/null 2>&1 || fail "wineboot failed"
    wineserver -w
  fi
  local bin failed=0
  bin="$(windows_path "$mingw/bin")"
  step "keloprn.dll: load, exports, driver query and enable"
  run_windows "$mingw/wincheck/render_driver_check.exe" "$bin" || failed=1
  step "kelomon.dll and keloremon.dll: monitor table, status server, GetPrinterStatus"
  run_windows "$mingw/wincheck/monitor_check.exe" "$bin" || failed=1
  step "keloui.dll, keloext.dll and the resource modules: load, exports, the sheets' pages"
  run_windows "$mingw/wincheck/interface_check.exe" "$bin" || failed=1
  step "pnpbind.exe: 0 without its one argument; with it, newdev.dll's answer (0 or 1, as Wine's has no devices to bind)"
  local inf code bind_case words
  inf="$(windows_path "$PWD/setup/package/keloprn.inf")"
  for bind_case in "" "$inf|$inf" "$inf"; do
    code=0
    IFS='|' read -r -a words <<<"$bind_case"
    run_windows "$mingw/bin/pnpbind.exe" "${words[@]}" || code=$?
    if [ "${#words[@]}" -eq 1 ] && [ "$code" -le 1 ]; then continue; fi
    [ "$code" -eq 0 ] || { printf 'pnpbind.exe %s ended with %s\n' "$bind_case" "$code" >&2; failed=1; }
  done
  step "colour_page.exe: the test page through every profile"
  local arguments=()
  mapfile -t arguments < <(profiles | while read -r p; do windows_path "$p"; echo; done)
  run_windows "$mingw/wincheck/colour_page.exe" "$(windows_path "$colour/windows")" "${arguments[@]}" || failed=1
  wineserver -w
  return $failed
}

if [ "${1:-}" = "--in-namespace" ]; then
  in_namespace
  exit
fi

step "deps"
./scripts/install-wine-deps.sh
step "the Windows build (make mingw)"
cmake --preset mingw >/dev/null
cmake --build --preset mingw
step "the Linux build's profiles and colour_page"
[ -f "$linux/CMakeCache.txt" ] || cmake --preset default >/dev/null
cmake --build --preset default --target kelo_profiles colour_page

rm -rf "$colour"
mkdir -p "$colour/linux" "$colour/windows"
mapfile -t profile_files < <(profiles)
[ ${#profile_files[@]} -gt 0 ] || fail "no profiles in $linux/bin/profiles"
step "colour_page (Linux): the test page through ${#profile_files[@]} profiles"
linux_arguments=()
for p in "${profile_files[@]}"; do linux_arguments+=("$(windows_path "$p")"); done
"$linux/wincheck/colour_page" "$(windows_path "$colour/linux")" "${linux_arguments[@]}"

namespace=(unshare --net)
[ "$(id -u)" -eq 0 ] || namespace=(unshare --map-root-user --net)
result=0
"${namespace[@]}" -- "$0" --in-namespace || result=1

step "comparing the converted pages (sha256)"
(cd "$colour/linux" && sha256sum -- *.rgb) >"$colour/linux.sha256"
if (cd "$colour/windows" && sha256sum --check --strict "$colour/linux.sha256"); then
  printf '%d of %d pages byte-identical\n' "${#profile_files[@]}" "${#profile_files[@]}"
else
  result=1
fi

[ $result -eq 0 ] || fail "failed"
step "wine-check passed"

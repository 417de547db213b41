#!/usr/bin/env bash
# Whole-process time and peak memory of `kelo print` for one 4 x 6 in label at 300 dpi
# (a 1200 x 1800 page): the application, the graphics engine and the render driver run in
# that one process, which spools the page. Run after a build with the default preset
# (make bench does both). Prints the median of RUNS runs (default 5) for each case.
set -euo pipefail
cd "$(dirname "$0")/.."

readonly bin="$PWD/build/default/bin"
readonly work="$PWD/build/bench-print"
readonly runs="${RUNS:-5}"
readonly label="$PWD/samples/label-100x100.png"

[ -x "$bin/kelo" ] && [ -f "$bin/keloprn.so" ] && [ -f "$bin/keloui.so" ] || { echo "bench_print: build first (make build)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "bench_print: needs /usr/bin/time (Debian package time)" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
export KELO_ROOT="$work/machine"
trap 'rm -rf "$work"' EXIT

# As a driver package installs it: the interface driver keloui, whose extension keloext and
# its companions go into the system folder.
driver_args=(--name RZ-T300 --driver-file "$bin/keloprn.so" --config-file "$bin/keloui.so" --data-file "$bin/rzt300.dat")
for profile in "$bin"/profiles/*; do [ -e "$profile" ] && driver_args+=(--dependent-file "$profile"); done
for module in keloext keloremon zunares zunareseng; do driver_args+=(--system-file "$bin/$module.so"); done
"$bin/kelo" driver add "${driver_args[@]}" >/dev/null
"$bin/kelo" printer add RZ-T300 --driver RZ-T300 --port USB001 >/dev/null

# Median of the values on standard input, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

measure() {
  local name="$1"
  shift
  local times="$work/times" memories="$work/memories"
  : >"$times"
  : >"$memories"
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -v "$bin/kelo" print --printer RZ-T300 --form "Label 4(in)x6(in)" "$@" "$label" >/dev/null 2>"$work/time.txt" ||
      { cat "$work/time.txt" >&2; exit 1; }
    # Elapsed is h:mm:ss or m:ss.ss; as seconds.
    awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (j = 1; j <= n; j++) s = s * 60 + p[j]; print s }' \
      "$work/time.txt" >>"$times"
    awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt" >>"$memories"
  done
  printf '%-44s %8.3f s  %8d KiB peak\n' "$name" "$(median <"$times")" "$(median <"$memories")"
}

echo "kelo print, 4 x 6 in label (1200 x 1800 pixels), median of $runs runs:"
measure "no colour management" --colour-management none
measure "colour management by material (high)" --colour-management material --quality high

#!/usr/bin/env bash
# The first printed label, end to end: installs what is missing, builds, sets up a fresh
# machine under build/demo (a virtual RZ-T300 on USB port 1, the driver package installed for it
# by the device installation with the queue "RZ-T300", the spooler service started through the
# service manager), prints the sample label with `kelo print`, waits until the virtual printer has
# printed it, and takes pictures of the printer's Status and About pages (`kelo properties`).
set -euo pipefail
cd "$(dirname "$0")/.."

readonly demo="$PWD/build/demo"
readonly bin="$PWD/build/default/bin"
readonly printed="$demo/printed"
readonly label="$PWD/samples/label-100x100.png"
readonly wait_seconds=60

step() { printf '== %s\n' "$*"; }
fail() {
  printf 'demo: %s\n' "$*" >&2
  exit 1
}

# Runs a command; on failure names the step and shows the command's own words.
run() {
  local what="$1"
  shift
  if ! "$@" >"$demo/step.log" 2>&1; then
    cat "$demo/step.log" >&2
    fail "$what failed: $*"
  fi
  cat "$demo/step.log"
}

step "installing what is missing"
make --no-print-directory deps || fail "installing the packages failed (make deps needs root or sudo)"

step "building"
cmake --preset default >/dev/null || fail "configuring the build failed"
cmake --build --preset default || fail "the build failed"

step "a fresh machine in build/demo"
rm -rf "$demo"
mkdir -p "$printed"
export KELO_ROOT="$demo/machine"
kelo="$bin/kelo"

pids=()
stop_services() {
  local pid
  for pid in "${pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  pids=()
  if [ -n "${spooler_started:-}" ]; then
    "$kelo" spooler stop >/dev/null 2>&1 || true
    spooler_started=
  fi
}
trap stop_services EXIT
trap 'exit 130' INT TERM

step "virtual printer on USB port 1 (log: build/demo/sim.log)"
"$kelo" sim --port 1 --out "$printed" --control "$demo/sim.control" >"$demo/sim.log" 2>&1 &
pids+=($!)
for ((i = 0; i < 100; i++)); do
  "$kelo" sim ctl --control "$demo/sim.control" status >/dev/null 2>&1 && break
  kill -0 "${pids[-1]}" 2>/dev/null || { cat "$demo/sim.log" >&2; fail "the virtual printer did not start"; }
  sleep 0.1
done
"$kelo" sim ctl --control "$demo/sim.control" status >/dev/null 2>&1 || fail "the virtual printer does not answer"

step "driver package keloprn_x64 onto the machine, installed for the attached printer (kelo driver install)"
# As the installer does: the package is copied to the machine, and the device installation
# stages it in the driver store, installs the driver, its language monitor "RZT300 Mon" and
# the companions, and makes the queue "RZ-T300" on the printer's port.
[ -f "$bin/keloprn_x64/keloprn.inf" ] || fail "the driver package $bin/keloprn_x64 is not built"
mkdir -p "$KELO_ROOT/c/setup"
cp -r "$bin/keloprn_x64" "$KELO_ROOT/c/setup/keloprn_x64"
run "installing the driver package" "$kelo" driver install 'C:\Setup\keloprn_x64\keloprn.inf'
run "listing the driver store" "$bin/pnputil" /e

step "spooler service through the service manager (log: build/demo/machine/services/spooler.log)"
run "starting the spooler service" "$kelo" spooler start
spooler_started=1

step "printing samples/label-100x100.png"
run "printing" "$kelo" print --printer RZ-T300 "$label"

step "waiting for the printer (at most $wait_seconds s)"
page="$printed/page-0001"
for ((i = 0; i < wait_seconds * 10; i++)); do
  [ -s "$page.png" ] && break
  for pid in "${pids[@]}"; do
    kill -0 "$pid" 2>/dev/null || fail "the virtual printer ended early; see build/demo/sim.log"
  done
  sleep 0.1
done
if [ ! -s "$page.png" ]; then
  "$kelo" job list >&2 || true
  fail "nothing printed within $wait_seconds s; see build/demo/sim.log and build/demo/machine/services/spooler.log"
fi

step "the printer's properties: Status and About pages (pictures: build/demo/pictures)"
run "showing the printer's properties" "$kelo" properties --printer RZ-T300 --device --pictures "$demo/pictures"

step "the document pages with a brighter picture (pictures: build/demo/pictures/document)"
run "showing the document pages" "$kelo" properties --printer RZ-T300 --set 1004=25 --set 1005=20 --set 1001=30 \
  --pictures "$demo/pictures/document"

step "a 60 x 40 mm label added in the Manage labels dialog and made the printing default"
run "adding the label size" "$kelo" properties --printer RZ-T300 --page Label --set 1038=click --set "1030=Label 60x40" \
  --set 1045=60 --set 1029=40 --set 1026=click --set 1=click --apply --defaults
run "showing the Manage labels dialog" "$kelo" properties --printer RZ-T300 --page Label --set 1038=click \
  --pictures "$demo/pictures/labels"
# The settings files would carry the first job's paper; the printing defaults decide now.
run "forgetting the first job's settings files" "$kelo" settings reset
run "printing on the new label" "$kelo" print --printer RZ-T300 "$label"
second="$printed/page-0002"
for ((i = 0; i < wait_seconds * 10; i++)); do
  [ -s "$second.png" ] && break
  sleep 0.1
done
[ -s "$second.png" ] || fail "the label on the new size was not printed within $wait_seconds s"
stop_services

# The page header: width, height and data length at offsets 20, 24 and 28.
read -r width height length < <(od -An -tu4 -j20 -N12 "$page.bin")
size=$(stat -c %s "$page.bin")
[ "$size" -eq $((128 + length)) ] || fail "$page.bin holds $size bytes, its header announces 128 + $length"
printf '\nThe label is printed: %s pixels wide, %s rows, %s bytes of page data.\n' "$width" "$height" "$length"
printf '  picture:        build/demo/printed/page-0001.png\n'
printf '  bytes received: build/demo/printed/page-0001.bin\n'
printf '  Status page:    build/demo/pictures/1-status.png\n'
printf '  About page:     build/demo/pictures/2-about.png\n'
read -r width height < <(od -An -tu4 -j20 -N8 "$second.bin")
printf 'On the 60 x 40 mm label added in the Manage labels dialog: %s pixels wide, %s rows (build/demo/printed/page-0002.png).\n' \
  "$width" "$height"
printf '  document pages: build/demo/pictures/document/\n'
printf '  Manage labels:  build/demo/pictures/labels/\n'

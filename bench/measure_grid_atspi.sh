#!/usr/bin/env bash
# The real program with a screen reader's bridge on, its grid read from outside over AT-SPI.
#
#   bench/measure_grid_atspi.sh [build-dir] [bookings]
#
# Defaults: build beside this folder, 1000000 bookings. Starts a session bus with the AT-SPI
# bus, runs the program from a temporary program directory that holds a copy of the generated ledger
# as zelvin.mdb (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, platform xcb), and lets read_grid_atspi.py show
# the 40 years and ask the grid for its children as a screen reader does. Uses the display in DISPLAY,
# or starts Xvfb on :56. Needs dbus, at-spi2-core and python3-dbus.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
bookings="${2:-1000000}"

ledger="$build/bench-data/ledger-$bookings.mdb"
if [ ! -f "$ledger" ]; then
  mkdir -p "$build/bench-data"
  rm -f "$ledger.part"
  "$build/bench/zelvin_generate" "$bookings" "$ledger.part"
  mv "$ledger.part" "$ledger"
fi

workdir="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$workdir"
}
trap cleanup EXIT

cp "$build/bin/zelvin" "$workdir/zelvin"
cp "$build/bin/zelvin.hlp" "$workdir/zelvin.hlp"
cp "$ledger" "$workdir/zelvin.mdb"

if [ -z "${DISPLAY:-}" ]; then
  Xvfb :56 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=:56
  sleep 1
fi

dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  sleep 1
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$1/zelvin" &
  program=$!
  sleep 3
  /usr/bin/python3 "$2/read_grid_atspi.py" "$program" || true
  kill "$program" 2>/dev/null || true
' measure "$workdir" "$here" 2>&1 | grep -v -e "^dbus-daemon" -e "SpiRegistry"

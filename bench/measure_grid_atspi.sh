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

source "$here/realprogram.sh"
realprogram_setup "$build" "$bookings" 56
cp "$ledger" "$workdir/zelvin.mdb"

dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  sleep 1
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$1/zelvin" &
  program=$!
  sleep 3
  /usr/bin/python3 "$2/read_grid_atspi.py" "$program" || true
  kill "$program" 2>/dev/null || true
' measure "$workdir" "$here" 2>&1 | grep -v -e "^dbus-daemon" -e "SpiRegistry"

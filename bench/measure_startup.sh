#!/usr/bin/env bash
# Times the real program from its start until the X server maps its main window, on a generated ledger.
#
#   bench/measure_startup.sh [build-dir] [bookings] [runs]
#
# Defaults: build beside this folder, 1000000 bookings, 10 runs. The program runs from a temporary
# program directory that holds a copy of the ledger as zelvin.mdb; the ledger is generated into
# <build-dir>/bench-data when it is missing. The time runs from just before the program is started to
# the MapNotify of its first window, which `xev` reports as it happens. Then the script reads the
# program's peak resident memory (VmHWM), ends the program and starts the next run.
#
# Uses the display in DISPLAY, or starts Xvfb on :56 for the time of the run. Until 20.02.2027 no
# booking of a generated ledger is old enough for the start-up warning; after that a message box
# comes before the main window and the first window mapped is the box (run it under
# `faketime '2026-12-31 12:00:00'` then).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
bookings="${2:-1000000}"
runs="${3:-10}"

source "$here/realprogram.sh"
xev_pid=""
program_pid=""
realprogram_cleanup_more() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xev_pid" ] && kill "$xev_pid" 2>/dev/null
  return 0
}
realprogram_setup "$build" "$bookings" 56
cp "$ledger" "$workdir/zelvin.mdb"

# Every window mapped on the screen, one line per event, as it happens.
exec 3< <(exec stdbuf -oL xev -root -event substructure)
xev_pid=$!
sleep 0.5

times=()
for run in $(seq "$runs"); do
  while read -r -t 0.2 -u 3 _; do :; done # events of the run before
  start=$EPOCHREALTIME
  "$workdir/zelvin" >/dev/null 2>&1 &
  program_pid=$!
  while read -r -u 3 line; do
    [[ $line == MapNotify* ]] && break
  done
  end=$EPOCHREALTIME
  sleep 0.3 # the window paints; then its memory is read
  peak="$(awk '/^VmHWM:/ { print $2 }' "/proc/$program_pid/status")"
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
  ms="$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", (e - s) * 1000 }')"
  times+=("$ms")
  echo "run $run: main window mapped after $ms ms, peak resident memory $peak KiB"
done

median="$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }')"
echo "median of $runs runs on $bookings bookings: $median ms from start to the mapped main window"

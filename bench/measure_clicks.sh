#!/usr/bin/env bash
# Times the real program from a click or key press until its grid shows the rows, on a generated ledger.
#
#   bench/measure_clicks.sh [build-dir] [bookings] [runs]
#
# Defaults: build beside this folder, 1000000 bookings, 3 runs. The program runs from a temporary
# program directory with a copy of the ledger as zelvin.mdb and with ZELVIN_TIMING set, so that it
# writes where its controls are and, for every input, the milliseconds until a grid begins to paint
# the new rows (src/mainwindow/inputtiming.h; painting a screenful takes about a millisecond more). xdotool then works the main window as a user
# would: the period typed, "Auswahl anzeigen" clicked (its access key Alt+Z would add the 100 ms for
# which Qt shows the button pressed), "Letzter Datensatz" clicked, "sortiert nach Konten" ticked. Each
# run starts the program afresh.
#
# Uses the display in DISPLAY, or starts Xvfb on :57 for the time of the run (no window manager:
# the keyboard goes to the window under the pointer).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
bookings="${2:-1000000}"
runs="${3:-3}"
# How long the program is left to count a 40-year overview before the next action: longer for the
# larger ledgers.
settle=$(( bookings > 2000000 ? 3 : 2 ))

source "$here/realprogram.sh"
program_pid=""
realprogram_cleanup_more() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  return 0
}
realprogram_setup "$build" "$bookings" 57
log="$workdir/timing.log"

# The centre of a control, as the program wrote it.
place() { awk -v name="$1" '$1 == "at" && $2 == name { print $3, $4; exit }' "$log"; }
click() { read -r x y < <(place "$1"); xdotool mousemove "$x" "$y" click 1; }
# Types a date into a field: clicked, its text selected and replaced.
typeInto() { click "$1"; xdotool key ctrl+a type --delay 5 "$2"; }
# Waits for the next "input" line after the given count of them and prints its milliseconds.
waitInput() {
  local before="$1" line
  for _ in $(seq 400); do
    line="$(grep '^input ' "$log" | sed -n "$((before + 1))p")"
    if [ -n "$line" ]; then
      echo "${line##* }"
      return
    fi
    sleep 0.025
  done
  echo "none"
}
inputs() { grep -c '^input ' "$log" || true; }
helds() { grep -c '^held ' "$log" || true; }
# Does an action and records the milliseconds until the grid showed the rows under a label.
declare -A results held
peaks=""
measure() {
  local label="$1"
  shift
  local before
  before="$(inputs)"
  "$@"
  local ms
  ms="$(waitInput "$before")"
  results["$label"]+="$ms "
  echo "  $label: $ms ms"
}
# Lets the program work for a while after the last measured action (its count, its total), then
# presses Shift, which the program answers with the longest it held its event loop since the rows
# were painted; recorded under the label.
holdAfter() {
  local label="$1" seconds="$2" before line
  before="$(helds)"
  sleep "$seconds"
  xdotool key shift
  for _ in $(seq 200); do
    line="$(grep '^held ' "$log" | sed -n "$((before + 1))p")"
    [ -n "$line" ] && break
    sleep 0.025
  done
  held["$label"]+="${line##* } "
  echo "    held at most ${line##* } ms in the $seconds s after it"
}
showPeriod() { typeInto txtVon "$1"; typeInto txtBis "$2"; click cmdAnzeigen; }
clickLast() { click cmdLetzter; }

for run in $(seq "$runs"); do
  echo "run $run"
  cp "$ledger" "$workdir/zelvin.mdb"
  rm -f "$log"
  ZELVIN_TIMING="$log" "$workdir/zelvin" >/dev/null 2>&1 &
  program_pid=$!
  for _ in $(seq 400); do
    [ -n "$(place DBGrid1 2>/dev/null)" ] && break
    sleep 0.025
  done
  measure "40 years by date: first rows" showPeriod 01.01.1987 31.12.2026
  holdAfter "40 years by date: first rows" "$settle"
  measure "Letzter Datensatz after the 40-year overview" clickLast
  holdAfter "Letzter Datensatz after the 40-year overview" 0.5
  click chkKonten
  measure "40 years sortiert nach Konten: first rows" click cmdAnzeigen
  measure "Letzter Datensatz right after it" clickLast
  holdAfter "Letzter Datensatz right after it" "$settle"
  click chkKonten
  measure "one year by date: first rows" showPeriod 01.01.2025 31.12.2025
  holdAfter "one year by date: first rows" 1
  measure "40 years by date again: first rows" showPeriod 01.01.1987 31.12.2026
  measure "Letzter Datensatz straight after the first rows" clickLast
  holdAfter "Letzter Datensatz straight after the first rows" "$settle"
  # One account: the option, the account chosen in its list by typing, then "Auswahl anzeigen"
  # (with the account's balance over the 40 years, which the window shows beside the grid).
  click optKontoUmsätze
  click cboKonto
  sleep 0.3
  xdotool type --delay 20 Giro
  xdotool key Return
  sleep 0.3
  measure "40 years of one account (Girokonto): first rows" click cmdAnzeigen
  holdAfter "40 years of one account (Girokonto): first rows" "$settle"
  click optAlleUmsätze
  peak="$(awk '/^VmHWM:/ { print $2 }' "/proc/$program_pid/status")"
  echo "  peak resident memory: $peak KiB"
  peaks+="$peak "
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
done

median() { printf '%s\n' $1 | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
echo "medians of $runs runs on $bookings bookings (ms from the click or key to the painted grid;"
echo "in brackets the longest the event loop was held after it, until the next input):"
for label in "40 years by date: first rows" "Letzter Datensatz after the 40-year overview" \
  "40 years sortiert nach Konten: first rows" "Letzter Datensatz right after it" \
  "one year by date: first rows" "40 years by date again: first rows" \
  "Letzter Datensatz straight after the first rows" "40 years of one account (Girokonto): first rows"; do
  line="  $label: $(median "${results[$label]}")"
  [ -n "${held[$label]:-}" ] && line+=" (held $(median "${held[$label]}"))"
  echo "$line"
done
echo "  peak resident memory: $(median "$peaks") KiB"

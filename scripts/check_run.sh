#!/usr/bin/env bash
# Runs the README's first command as a newcomer would, on a virtual display: "./run.sh" must open the
# ledger "Das Mervandil", "./run.sh zezezu" the backup tool "Sicherungsprogramm". Each start gets a
# fresh program directory (ZELVIN_DIR); the program is ended once its window has shown.
#   scripts/check_run.sh            both starts, each inside its own xvfb-run
#   scripts/check_run.sh --inside TITLE [ARGUMENT]   one start on the display xvfb-run provides
set -euo pipefail
ZELVIN_SOURCE="$(cd "$(dirname "$0")/.." && pwd)"
wait_seconds=120

if [ "${1:-}" = "--inside" ]; then
  title="$2"
  shift 2
  # ctest runs the other tests offscreen; this one needs the virtual display.
  unset QT_QPA_PLATFORM
  program_dir="$(mktemp -d)/Zelvin"
  log="$program_dir.log"
  # The menu entries go beside it, not into the desktop of whoever runs the tests.
  XDG_DATA_HOME="$(dirname "$program_dir")/share" ZELVIN_DIR="$program_dir" "$ZELVIN_SOURCE/run.sh" "$@" >"$log" 2>&1 &
  pid=$!
  # Any window of the started process whose title is exactly the expected one.
  found=""
  for _ in $(seq "$wait_seconds"); do
    if ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    if window="$(xdotool search --name "^${title}\$" 2>/dev/null | head -1)" && [ -n "$window" ]; then
      found=yes
      break
    fi
    sleep 1
  done
  shown="$(xdotool search --name '.' getwindowname %@ 2>/dev/null | sort -u | paste -sd '|' || true)"
  # The window shows the program's icon (what the desktop's title bar and task switcher draw). The
  # window is found by its title, which may come a moment before its icon: asked again for a while.
  icon=""
  for _ in $(seq 20); do
    [ -n "$found" ] || break
    if xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -q 'Icon ('; then
      icon=yes
      break
    fi
    sleep 0.5
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  trap 'rm -rf "$(dirname "$program_dir")"' EXIT
  if [ -z "$found" ]; then
    echo "FAIL: ./run.sh $* did not show the window \"$title\" (windows: ${shown:-none})" >&2
    sed 's/^/  run.sh: /' "$log" >&2
    exit 1
  fi
  if [ -z "$icon" ]; then
    echo "FAIL: the window \"$title\" of ./run.sh $* shows no icon of its own (_NET_WM_ICON)" >&2
    exit 1
  fi
  if [ ! -x "$program_dir/zelvin" ] || [ ! -x "$program_dir/zezezu" ] || [ ! -f "$program_dir/zelvin.mdb" ]; then
    echo "FAIL: ./run.sh $* did not assemble the program directory $program_dir" >&2
    exit 1
  fi
  for id in Zelvin Zezezu; do
    if [ ! -f "$(dirname "$program_dir")/share/applications/org.zelvin.$id.desktop" ]; then
      echo "FAIL: ./run.sh $* did not install the menu entry org.zelvin.$id.desktop" >&2
      exit 1
    fi
  done
  echo "PASS: ./run.sh $* showed \"$title\""
  exit 0
fi

failed=0
xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside "Das Mervandil" || failed=1
xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside "Sicherungsprogramm" zezezu || failed=1
exit "$failed"

# Shared by the scripts that run the real program on a generated ledger (measure_startup.sh,
# measure_clicks.sh, measure_grid_atspi.sh); sourced, not run.
#
#   realprogram_setup BUILD BOOKINGS DISPLAY-NUMBER
#
# Generates <BUILD>/bench-data/ledger-<BOOKINGS>.mdb when it is missing (into $ledger), makes a
# temporary program directory with the program and its help file ($workdir, removed at exit), and
# starts Xvfb on the given display unless DISPLAY is set (ended at exit). The caller's own cleanup
# goes into realprogram_cleanup_more.

realprogram_cleanup_more() { :; }

realprogram_setup() {
  local build="$1" bookings="$2" display="$3"
  ledger="$build/bench-data/ledger-$bookings.mdb"
  if [ ! -f "$ledger" ]; then
    mkdir -p "$build/bench-data"
    rm -f "$ledger.part"
    "$build/bench/zelvin_generate" "$bookings" "$ledger.part"
    mv "$ledger.part" "$ledger"
  fi

  workdir="$(mktemp -d)"
  xvfb_pid=""
  trap realprogram_cleanup EXIT
  cp "$build/bin/zelvin" "$build/bin/zelvin.hlp" "$workdir/"

  if [ -z "${DISPLAY:-}" ]; then
    Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$display"
    for _ in $(seq 100); do
      xdpyinfo >/dev/null 2>&1 && break
      sleep 0.05
    done
  fi
  export XDG_RUNTIME_DIR="$workdir/xdg-runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}

realprogram_cleanup() {
  realprogram_cleanup_more
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$workdir"
}

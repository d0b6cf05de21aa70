#!/usr/bin/env bash
# Builds Zelvin, assembles the program directory and starts the ledger, or with the argument
# "zezezu" the backup tool. The program directory is ~/Zelvin, or the folder named by ZELVIN_DIR.
set -euo pipefail
ZELVIN_SOURCE="$(cd "$(dirname "$0")" && pwd)"
source "$ZELVIN_SOURCE/scripts/common.sh"

case "${1:-zelvin}" in
  zelvin) program=zelvin ;;
  zezezu) program=zezezu ;;
  *)
    echo "Usage: $0 [zezezu]   (without an argument: the ledger; zezezu: the backup tool)" >&2
    exit 2
    ;;
esac

zelvin_install_packages
zelvin_build

program_dir="${ZELVIN_DIR:-$HOME/Zelvin}"
mkdir -p "$program_dir"
program_dir="$(cd "$program_dir" && pwd)" # the menu entries name it whole
bin="$ZELVIN_SOURCE/build/bin"
for installed in zelvin zezezu; do
  [ -f "$bin/$installed" ] && install -m 755 "$bin/$installed" "$program_dir/$installed"
done
install -m 644 "$ZELVIN_SOURCE/help/zelvin.hlp" "$program_dir/zelvin.hlp"
if compgen -G "$ZELVIN_SOURCE/layouts/*.rpt" >/dev/null; then
  install -m 644 "$ZELVIN_SOURCE"/layouts/*.rpt "$program_dir/"
fi

# The database is the user's money: it is created once and never replaced by a rebuild.
if [ -z "$(find "$program_dir" -maxdepth 1 -iname zelvin.mdb -print -quit)" ]; then
  fresh="$program_dir/.zelvin.mdb.new"
  rm -f "$fresh"
  sqlite3 -bail "$fresh" < "$ZELVIN_SOURCE/data/schema.sql" >/dev/null
  mv -n "$fresh" "$program_dir/zelvin.mdb"
  echo "Created a new database: $program_dir/zelvin.mdb"
fi
echo "Program directory: $program_dir"
# The menu entries and icons of both programs, for this user, pointing at this program directory.
zelvin_install_desktop "$program_dir"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set): Zelvin is a desktop program." >&2
  echo "Start it from a desktop session with: $program_dir/$program" >&2
  exit 1
fi
# The backup tool's pickers start at the working directory: there, the program directory.
cd "$program_dir"
exec "$program_dir/$program"

#!/usr/bin/env bash
# Installs the menu entries, icons and AppStream metainfo as ./run.sh does, for a program directory
# whose name holds a blank, quotes, a dollar sign, a percent sign and a backslash, into a temporary
# data folder; then the entries must pass desktop-file-validate, the metainfo appstreamcli validate,
# and each entry's Exec and Path must name the program directory as it is.
set -euo pipefail
ZELVIN_SOURCE="$(cd "$(dirname "$0")/.." && pwd)"
source "$ZELVIN_SOURCE/scripts/common.sh"

for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "FAIL: $tool is missing (Debian packages desktop-file-utils and appstream; ./test.sh installs them)" >&2
    exit 1
  fi
done

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
program_dir="$root/Mein \"Haus\" 100% \$HOME \\ \`x\` Zelvin"
mkdir -p "$program_dir"
export XDG_DATA_HOME="$root/share"
zelvin_install_desktop "$program_dir" >/dev/null

failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

for id in Zelvin Zezezu; do
  entry="$XDG_DATA_HOME/applications/org.zelvin.$id.desktop"
  [ -f "$entry" ] || { fail "no menu entry $entry"; continue; }
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
  [ -f "$XDG_DATA_HOME/icons/hicolor/scalable/apps/org.zelvin.$id.svg" ] || fail "no icon org.zelvin.$id.svg"
  grep -q "^Icon=org.zelvin.$id\$" "$entry" || fail "$entry does not name its icon"
  # Exec, read back as a desktop environment does: the value's escapes, then the quoted argument's.
  program="${id,,}"
  exec_line="$(sed -n 's/^Exec=//p' "$entry")"
  read_back="$(python3 - "$exec_line" <<'PY'
import sys
value = sys.argv[1]
# General value escapes: \\ is a backslash (\s, \n, \t, \r would be others).
out, i = [], 0
while i < len(value):
    c = value[i]
    if c == '\\' and i + 1 < len(value):
        nxt = value[i + 1]
        out.append({'\\': '\\', 's': ' ', 'n': '\n', 't': '\t', 'r': '\r'}.get(nxt, '\\' + nxt))
        i += 2
        continue
    out.append(c)
    i += 1
value = ''.join(out).replace('%%', '%')
assert value.startswith('"') and value.endswith('"'), value
inner, arg, i = value[1:-1], [], 0
while i < len(inner):
    if inner[i] == '\\' and i + 1 < len(inner) and inner[i + 1] in '"`$\\':
        arg.append(inner[i + 1])
        i += 2
        continue
    arg.append(inner[i])
    i += 1
print(''.join(arg))
PY
)"
  [ "$read_back" = "$program_dir/$program" ] || fail "Exec of $entry names \"$read_back\", not \"$program_dir/$program\""
  path_line="$(sed -n 's/^Path=//p' "$entry")"
  [ "${path_line//\\\\/\\}" = "$program_dir" ] || fail "Path of $entry is \"$path_line\""
  grep -q '^Name=' "$entry" && grep -q '^Comment=' "$entry" || fail "$entry lacks Name or Comment"
done

metainfo="$XDG_DATA_HOME/metainfo/org.zelvin.Zelvin.metainfo.xml"
[ -f "$metainfo" ] || fail "no metainfo $metainfo"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate refuses $metainfo"

[ "$failed" -eq 0 ] && echo "PASS: menu entries, icons and metainfo install and validate"
exit "$failed"

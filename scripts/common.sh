# Shared by run.sh and test.sh: the Debian packages Zelvin needs and the build.

ZELVIN_PACKAGES=(
  g++ cmake make ninja-build
  qt6-base-dev qt6-charts-dev libqt6sql6-sqlite qt6-translations-l10n libsqlite3-dev libsodium-dev pkg-config
  fonts-liberation2 sqlite3 poppler-utils libbenchmark-dev python3
  xvfb xauth xdotool x11-utils desktop-file-utils appstream
)

# Installs what is missing, through apt-get as root or with sudo; otherwise names the command and stops.
zelvin_install_packages() {
  local missing=() pkg
  for pkg in "${ZELVIN_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "Installing Debian packages: ${missing[*]}"
  local apt=(apt-get)
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      apt=(sudo DEBIAN_FRONTEND=noninteractive apt-get)
    else
      echo "Please install the missing packages as root and start again:" >&2
      echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
      exit 1
    fi
  fi
  if ! { "${apt[@]}" update && DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y "${missing[@]}"; }; then
    echo "The packages could not be installed. Please run as root:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

# The options every build is configured with: Ninja for a new build folder (an existing one keeps
# the generator it was made with), ccache and the LLVM linker when the machine has them.
zelvin_configure_options() {
  local dir="$1"
  ZELVIN_CONFIGURE=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  [ -f "$dir/CMakeCache.txt" ] || ZELVIN_CONFIGURE+=(-G Ninja)
  command -v ccache >/dev/null 2>&1 && ZELVIN_CONFIGURE+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  ZELVIN_LINKER_FLAGS=""
  command -v ld.lld >/dev/null 2>&1 && ZELVIN_LINKER_FLAGS="-fuse-ld=lld"
}

# Configures and builds everything into build/ (programs in build/bin).
zelvin_build() {
  local dir="$ZELVIN_SOURCE/build"
  zelvin_configure_options "$dir"
  cmake -S "$ZELVIN_SOURCE" -B "$dir" "${ZELVIN_CONFIGURE[@]}" -DCMAKE_EXE_LINKER_FLAGS="$ZELVIN_LINKER_FLAGS" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}

# Configures and builds the programs and tests with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-sanitize/ (no benchmarks).
zelvin_build_sanitized() {
  local sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  local dir="$ZELVIN_SOURCE/build-sanitize"
  zelvin_configure_options "$dir"
  cmake -S "$ZELVIN_SOURCE" -B "$dir" "${ZELVIN_CONFIGURE[@]}" -DZELVIN_BENCH=OFF -DZELVIN_RUN_CHECK=OFF \
    -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$sanitizers $ZELVIN_LINKER_FLAGS" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}

# Installs the desktop entries, the icons and the AppStream metainfo of both programs for the user
# (under XDG_DATA_HOME, normally ~/.local/share), pointing at the programs in program_dir.
zelvin_install_desktop() {
  local program_dir="$1"
  local data="${XDG_DATA_HOME:-$HOME/.local/share}"
  local desktop="$ZELVIN_SOURCE/desktop"
  case "$program_dir" in
    /*) ;;
    *) echo "The program directory must be an absolute path: $program_dir" >&2; return 1 ;;
  esac
  if [[ "$program_dir" == *$'\n'* || "$program_dir" == *$'\r'* || "$program_dir" == *$'\t'* ]]; then
    echo "No menu entry: the program directory's name holds a line break or a tab: $program_dir" >&2
    return 0
  fi
  mkdir -p "$data/applications" "$data/icons/hicolor/scalable/apps" "$data/metainfo"
  local id program template text exec path
  for id in Zelvin Zezezu; do
    program="${id,,}"
    template="$desktop/org.zelvin.$id.desktop.in"
    # Exec: the program's path between double quotes (", `, $ and \ escaped within them), then the
    # escapes of every desktop-entry value (\ doubled, % doubled).
    exec="$program_dir/$program"
    exec="${exec//\\/\\\\}"; exec="${exec//\"/\\\"}"; exec="${exec//\`/\\\`}"; exec="${exec//\$/\\\$}"
    exec="\"$exec\""
    exec="${exec//\\/\\\\}"; exec="${exec//%/%%}"
    path="${program_dir//\\/\\\\}"
    [[ "$path" == " "* ]] && path="\\s${path:1}"
    text="$(<"$template")"
    text="${text//@EXEC@/"$exec"}"
    text="${text//@PATH_DIR@/"$path"}"
    printf '%s\n' "$text" >"$data/applications/.org.zelvin.$id.desktop.new"
    mv -f "$data/applications/.org.zelvin.$id.desktop.new" "$data/applications/org.zelvin.$id.desktop"
    install -m 644 "$desktop/org.zelvin.$id.svg" "$data/icons/hicolor/scalable/apps/org.zelvin.$id.svg"
  done
  install -m 644 "$desktop/org.zelvin.Zelvin.metainfo.xml" "$data/metainfo/org.zelvin.Zelvin.metainfo.xml"
  if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$data/applications" || true
  fi
  echo "Menu entries: $data/applications/org.zelvin.Zelvin.desktop, org.zelvin.Zezezu.desktop"
}

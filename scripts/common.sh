# Shared by run.sh and test.sh: the Debian packages Zelvin needs and the build.

ZELVIN_PACKAGES=(
  g++ cmake make
  qt6-base-dev qt6-charts-dev libqt6sql6-sqlite qt6-translations-l10n libsqlite3-dev
  fonts-liberation2 sqlite3 poppler-utils libbenchmark-dev python3
  xvfb xauth xdotool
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

# Configures and builds everything into build/ (programs in build/bin).
zelvin_build() {
  local launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$ZELVIN_SOURCE" -B "$ZELVIN_SOURCE/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
  cmake --build "$ZELVIN_SOURCE/build" -j"$(nproc)"
}

# Configures and builds the programs and tests with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-sanitize/ (no benchmarks).
zelvin_build_sanitized() {
  local sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  local launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$ZELVIN_SOURCE" -B "$ZELVIN_SOURCE/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVIN_BENCH=OFF -DZELVIN_RUN_CHECK=OFF \
    "${launcher[@]}" -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" >/dev/null
  cmake --build "$ZELVIN_SOURCE/build-sanitize" -j"$(nproc)"
}

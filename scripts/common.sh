# Shared by run.sh and test.sh: the Debian packages Zelvin needs and the build.

ZELVIN_PACKAGES=(
  g++ cmake make ninja-build
  qt6-base-dev qt6-charts-dev libqt6sql6-sqlite qt6-translations-l10n libsqlite3-dev libsodium-dev pkg-config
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

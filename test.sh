#!/usr/bin/env bash
# Builds Zelvin with its tests and benchmarks and runs every test (offscreen, no display needed).
set -euo pipefail
ZELVIN_SOURCE="$(cd "$(dirname "$0")" && pwd)"
source "$ZELVIN_SOURCE/scripts/common.sh"

zelvin_install_packages
zelvin_build
cd "$ZELVIN_SOURCE/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"

#!/usr/bin/env bash
# Builds the fuzz target for the amount and date parsers with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) into build-fuzz and runs it: ./fuzz/run.sh [seconds], 300 by default.
# Inputs that break a rule or crash are written to build-fuzz/ as crash-*; the corpus grows in
# build-fuzz/corpus (fuzz/seeds holds the starting inputs).
set -euo pipefail
FUZZ_DIR="$(cd "$(dirname "$0")" && pwd)"
ZELVIN_SOURCE="$(dirname "$FUZZ_DIR")"
source "$ZELVIN_SOURCE/scripts/common.sh"

ZELVIN_PACKAGES=(clang libclang-rt-14-dev cmake make qt6-base-dev)
zelvin_install_packages

BUILD="$ZELVIN_SOURCE/build-fuzz"
cmake -S "$FUZZ_DIR" -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
mkdir -p "$BUILD/corpus"
cd "$BUILD"
./fuzz_parsers -max_total_time="${1:-300}" -max_len=64 -print_final_stats=1 corpus "$FUZZ_DIR/seeds"

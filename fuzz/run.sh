#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) into
# build-fuzz and runs one of them:
#   ./fuzz/run.sh [seconds] [parsers|statements]     300 seconds of the parsers by default
# FUZZ_JOBS=2 runs that many processes side by side (libFuzzer's -jobs and -workers).
# Inputs that break a rule, crash or hang are written to build-fuzz/ as crash-*, timeout-*, oom-*; the
# corpus grows in build-fuzz/corpus-<target> (fuzz/seeds and fuzz/seeds-statements hold the starting inputs).
set -euo pipefail
FUZZ_DIR="$(cd "$(dirname "$0")" && pwd)"
ZELVIN_SOURCE="$(dirname "$FUZZ_DIR")"
source "$ZELVIN_SOURCE/scripts/common.sh"

ZELVIN_PACKAGES=(clang libclang-rt-14-dev cmake make qt6-base-dev)
zelvin_install_packages

SECONDS_TO_RUN="${1:-300}"
TARGET="${2:-parsers}"
JOBS="${FUZZ_JOBS:-1}"
BUILD="$ZELVIN_SOURCE/build-fuzz"
cmake -S "$FUZZ_DIR" -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target "fuzz_$TARGET"
mkdir -p "$BUILD/corpus-$TARGET"
cd "$BUILD"
case "$TARGET" in
  parsers) options=(-max_len=64) seeds="$FUZZ_DIR/seeds" ;;
  # Statement files: long enough for a few statements with several lines; a second per input is a hang.
  statements) options=(-max_len=16384 -timeout=10 -rss_limit_mb=2048) seeds="$FUZZ_DIR/seeds-statements" ;;
  *) echo "unknown fuzz target: $TARGET (parsers or statements)" >&2; exit 1 ;;
esac
jobs=()
[ "$JOBS" -gt 1 ] && jobs=(-jobs="$JOBS" -workers="$JOBS")
"./fuzz_$TARGET" -max_total_time="$SECONDS_TO_RUN" "${options[@]}" "${jobs[@]}" -print_final_stats=1 \
  "corpus-$TARGET" "$seeds"

#!/usr/bin/env bash
# Builds Zelvin with its tests and benchmarks and runs every test (offscreen, no display needed).
#   ./test.sh             the normal build in build/
#   ./test.sh --sanitize  a build with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/
set -euo pipefail
ZELVIN_SOURCE="$(cd "$(dirname "$0")" && pwd)"
source "$ZELVIN_SOURCE/scripts/common.sh"

zelvin_install_packages
if [ "${1:-}" = "--sanitize" ]; then
  zelvin_build_sanitized
  cd "$ZELVIN_SOURCE/build-sanitize"
  # Any finding fails its test: UBSan stops at the first one, ASan always does.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
  export LSAN_OPTIONS="suppressions=$ZELVIN_SOURCE/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
else
  zelvin_build
  cd "$ZELVIN_SOURCE/build"
fi
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"

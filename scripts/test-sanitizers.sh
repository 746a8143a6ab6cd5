#!/usr/bin/env bash
# Builds the terminal link libraries, the terminal simulator and their tests with
# AddressSanitizer and UndefinedBehaviorSanitizer in a build folder of their own
# (build-sanitize, or $TEMVORA_SANITIZE_DIR) and runs those tests. Only these
# small targets are built, so this takes a couple of minutes on two cores.
# TEMVORA_SANITIZE_CLEAN=1 starts from an empty folder.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${TEMVORA_SANITIZE_DIR:-build-sanitize}
jobs=${TEMVORA_JOBS:-$(nproc)}
if [ "${TEMVORA_SANITIZE_CLEAN:-0}" = 1 ]; then
  rm -rf "$dir"
fi
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=CI -DTEMVORA_SANITIZE=ON -DTEMVORA_BUILD_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$dir" -j "$jobs" --target linklib_wire_tests linklib_fuzz_tests linklib_transfer_tests temvora-terminal-sim
cd "$dir"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --output-on-failure -L linklib -j "$jobs"

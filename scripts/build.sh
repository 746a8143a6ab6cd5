#!/usr/bin/env bash
# Configures and builds Temvora with its tests into build/ (or $TEMVORA_BUILD_DIR).
# Targets given as arguments are built instead of everything (temvora-program:
# the program, the database tool and the libraries they load).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TEMVORA_BUILD_DIR:-build}
build_type=${TEMVORA_BUILD_TYPE:-RelWithDebInfo}
jobs=${TEMVORA_JOBS:-$(nproc)}
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type"
fi
targets=()
for t in "$@"; do
  targets+=(--target "$t")
done
cmake --build "$build_dir" -j "$jobs" "${targets[@]}"

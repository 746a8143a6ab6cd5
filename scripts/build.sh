#!/usr/bin/env bash
# Configures and builds Temvora with its tests into build/ (or $TEMVORA_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TEMVORA_BUILD_DIR:-build}
build_type=${TEMVORA_BUILD_TYPE:-RelWithDebInfo}
jobs=${TEMVORA_JOBS:-$(nproc)}
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type"
fi
cmake --build "$build_dir" -j "$jobs"

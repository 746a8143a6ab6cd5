#!/usr/bin/env bash
# Checks the include layers, builds (when needed) and runs the whole test suite.
# Database tests run on SQLite, and on PostgreSQL when TEMVORA_TEST_PGHOST names a
# server (see .ci/run).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check-layers.sh
scripts/build.sh
build_dir=${TEMVORA_BUILD_DIR:-build}
jobs=${TEMVORA_JOBS:-$(nproc)}
cd "$build_dir"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" "$@"

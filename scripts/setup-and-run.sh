#!/usr/bin/env bash
# From a fresh Debian 12 machine to a running program: installs the packages,
# builds the program (not the tests and benchmarks: scripts/test.sh builds those),
# prepares an application home with the formal and demonstration
# databases (once), and starts Temvora in it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh temvora-program
build_dir=${TEMVORA_BUILD_DIR:-build}
home=${TEMVORA_HOME:-$PWD/$build_dir/home}
if [ ! -f "$home/database/QorDemo.dat" ]; then
  "$build_dir/bin/temvora-dbtool" home "$home" --source-dir "$PWD"
fi
export TEMVORA_HOME="$home"
exec "$build_dir/bin/Temvora" "$@"

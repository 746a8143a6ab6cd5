#!/usr/bin/env bash
# Takes the screenshots of the help guide (dist/home/help/images/zh and en) again,
# from the program itself: builds the database tool and temvora-helpshots,
# prepares a throwaway home with the demonstration set and runs the tool offscreen
# in both languages. Run it after changing a window the guide shows.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TEMVORA_BUILD_DIR:-build}
scripts/build.sh temvora-dbtool temvora-helpshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build_dir/bin/temvora-dbtool" home "$work/home" --source-dir "$PWD" >"$work/home.log" 2>&1 ||
  { cat "$work/home.log"; exit 1; }
for lang in zh en; do
  rm -f "dist/home/help/images/$lang"/*.png
  TEMVORA_HOME="$work/home" TEMVORA_LANG=$lang QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" \
    "$build_dir/bin/temvora-helpshots" "dist/home/help/images/$lang"
done

#!/usr/bin/env bash
# Runs every benchmark program briefly and prints one table of their targets:
# area, case, the program path's time, its baseline's time, the ratio, the target
# and whether it was met or missed (noted: a pair measured side by side without
# a target).
#
#   scripts/bench-summary.sh [--all] [--scale] [program ...]
#
# The programs run from the build folder TEMVORA_BUILD_DIR (default build), as
# scripts/test.sh runs the tests, and are built there first when needed. Each runs
# with its cases' own minimum times dropped (TEMVORA_BENCH_BRIEF=1),
# --benchmark_min_time=${TEMVORA_BENCH_MIN_TIME:-0.05} and
# --benchmark_repetitions=${TEMVORA_BENCH_REPETITIONS:-3}: a figure is the median of
# the repetitions. PostgreSQL cases run when TEMVORA_TEST_PGHOST names a server.
# Left out unless asked: linklib_bench (paced by a serial line: ten minutes and
# more; --all) and scale_bench (a million-asset register on the server; --scale).
# Naming programs runs only those. Each program's own output is kept in
# <build>/bench-summary/<program>.log.
#
# Exits non-zero only when a benchmark failed to run (a case skipped with an
# error, a program that crashed or could not be built); a missed target is a
# line of the table, not a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TEMVORA_BUILD_DIR:-build}
repetitions=${TEMVORA_BENCH_REPETITIONS:-3}
min_time=${TEMVORA_BENCH_MIN_TIME:-0.05}

all=0
scale=0
chosen=()
for arg in "$@"; do
  case "$arg" in
    --all) all=1 ;;
    --scale) scale=1 ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) chosen+=("$arg") ;;
  esac
done

# The programs and their areas (the folder under benchmarks/ that declares each).
declare -A area_of=()
programs=()
for list in benchmarks/*/CMakeLists.txt; do
  area=$(basename "$(dirname "$list")")
  [ "$area" = support ] && continue
  for name in $(grep -oE '(temvora_add_benchmark|add_executable)\([A-Za-z0-9_]+_bench' "$list" | sed 's/.*(//'); do
    area_of[$name]=$area
    programs+=("$name")
  done
done
if [ ${#chosen[@]} -gt 0 ]; then
  for name in "${chosen[@]}"; do
    [ -n "${area_of[$name]:-}" ] || { echo "bench-summary: no benchmark program named $name" >&2; exit 2; }
  done
  programs=("${chosen[@]}")
else
  kept=()
  for name in "${programs[@]}"; do
    { [ "$name" = linklib_bench ] && [ $all = 0 ]; } && continue
    { [ "$name" = scale_bench ] && [ $scale = 0 ]; } && continue
    kept+=("$name")
  done
  programs=("${kept[@]}")
fi

status=0
scripts/build.sh "${programs[@]}" >&2 || { echo "bench-summary: building the benchmarks failed" >&2; exit 1; }

logs="$build_dir/bench-summary"
mkdir -p "$logs"
table=$(mktemp)
trap 'rm -f "$table"' EXIT
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
failed=()
for name in "${programs[@]}"; do
  rows=$(mktemp)
  echo "bench-summary: $name" >&2
  code=0
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} TEMVORA_BENCH_BRIEF=1 TEMVORA_BENCH_SUMMARY="$rows" \
    "$build_dir/bin/$name" --benchmark_min_time="$min_time" --benchmark_repetitions="$repetitions" \
    --benchmark_color=false >"$logs/$name.log" 2>&1 || code=$?
  if [ $code -ne 0 ]; then
    failed+=("$name (exit $code, see $logs/$name.log)")
    status=1
  fi
  area=${area_of[$name]}
  stem=${name%_bench}
  [ "$stem" != "$area" ] && area="$area/$stem"
  # The program writes program, case, time, baseline, ratio, target, verdict.
  awk -F'\t' -v OFS='\t' -v area="$area" '{ $1 = area; print }' "$rows" >>"$table"
  rm -f "$rows"
done

echo
echo "Benchmark targets ($(git log -1 --format=%h 2>/dev/null || echo '?'), $(basename "$build_dir"), medians of $repetitions" \
     "repetitions; load average $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after, on $(nproc) cores)"
{
  printf 'area\tcase\ttime\tbaseline\tratio\ttarget\tresult\n'
  cat "$table"
} | column -t -s $'\t'
met=$(awk -F'\t' '$7 == "met"' "$table" | wc -l)
missed=$(awk -F'\t' '$7 == "missed"' "$table" | wc -l)
noted=$(awk -F'\t' '$7 == "noted"' "$table" | wc -l)
echo "$met met, $missed missed, $(awk -F'\t' '$7 == "failed"' "$table" | wc -l) failed; $noted ratios noted without a target"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed to run:"
  printf '  %s\n' "${failed[@]}"
fi
exit $status

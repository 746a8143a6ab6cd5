#!/usr/bin/env bash
# Runs every benchmark program briefly and prints one table of their targets:
# area, case, the program path's time, its baseline's time, the ratio, the target
# and whether it was met or missed (noted: a pair measured side by side without
# a target).
#
#   scripts/bench-summary.sh [--all] [--scale] [--twice] [--workload FILE] [program ...]
#
# The programs run from the build folder TEMVORA_BUILD_DIR (default build), as
# scripts/test.sh runs the tests, and are built there first when needed. Each runs
# with its cases' own minimum times dropped (TEMVORA_BENCH_BRIEF=1),
# --benchmark_min_time=${TEMVORA_BENCH_MIN_TIME:-0.05} and
# --benchmark_repetitions=${TEMVORA_BENCH_REPETITIONS:-3}: a figure is the median of
# the repetitions. PostgreSQL cases run when TEMVORA_TEST_PGHOST names a server.
# --twice runs the whole table twice in a row and reports, for each row, both runs'
# ratios, the worse run's times and the worse verdict.
# Left out unless asked: linklib_bench (paced by a serial line: ten minutes and
# more; --all) and scale_bench (a million-asset register on the server; --scale).
# --workload FILE adds the rows that "temvora-workload sweep --out FILE" wrote (the
# throughput of many workstations at once, measured apart: minutes a point).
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
runs=1
chosen=()
workload=
want_workload=0
for arg in "$@"; do
  if [ $want_workload = 1 ]; then
    workload=$arg
    want_workload=0
    [ -f "$workload" ] || { echo "bench-summary: no workload figures in $workload" >&2; exit 2; }
    continue
  fi
  case "$arg" in
    --workload) want_workload=1 ;;
    --all) all=1 ;;
    --scale) scale=1 ;;
    --twice) runs=2 ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) chosen+=("$arg") ;;
  esac
done
[ $want_workload = 0 ] || { echo "bench-summary: --workload needs a file" >&2; exit 2; }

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
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
failed=()

# One whole run of every chosen program into the table file $1 (run number $2).
run_all() {
  local table=$1 run=$2 name rows code area stem suffix=""
  [ "$runs" -gt 1 ] && suffix=".run$run"
  for name in "${programs[@]}"; do
    rows=$(mktemp)
    echo "bench-summary: $name${suffix:+ (run $run)}" >&2
    code=0
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} TEMVORA_BENCH_BRIEF=1 TEMVORA_BENCH_SUMMARY="$rows" \
      "$build_dir/bin/$name" --benchmark_min_time="$min_time" --benchmark_repetitions="$repetitions" \
      --benchmark_color=false >"$logs/$name$suffix.log" 2>&1 || code=$?
    area=${area_of[$name]}
    stem=${name%_bench}
    [ "$stem" != "$area" ] && area="$area/$stem"
    # The program writes program, case, time, baseline, ratio, target, verdict.
    awk -F'\t' -v OFS='\t' -v area="$area" '{ $1 = area; print }' "$rows" >>"$table"
    if [ $code -ne 0 ]; then
      # A program that crashed or exited with an error is a failed row of its own, so
      # the closing count never reads "0 failed" over a program that did not finish.
      failed+=("$name${suffix:+ (run $run)} (exit $code, see $logs/$name$suffix.log)")
      printf '%s\t(the program: exit %s)\t-\t-\t-\t-\tfailed\n' "$area" "$code" >>"$table"
      status=1
    fi
    rm -f "$rows"
  done
}

table=$work/table
if [ "$runs" -eq 1 ]; then
  run_all "$table" 1
else
  # Two whole runs in a row; each row shows both runs and keeps the worse of them: a
  # row that holds only in one run has not held.
  run_all "$work/run1" 1
  run_all "$work/run2" 2
  awk -F'\t' -v OFS='\t' '
    function val(r, p) { v = (r != "-" ? r : p); sub(/x$/, "", v); sub(/ .*/, "", v); return v + 0 }
    function rank(v) { return v == "failed" ? 3 : v == "missed" ? 2 : v == "met" ? 1 : 0 }
    # A case may hold several targets (one per baseline): a row is its area, case,
    # target and its place among the rows of that case.
    function keyOf() { k = $1 SUBSEP $2 SUBSEP $6; c = ++nth[FILENAME, k]; return k SUBSEP c }
    FNR == NR { key = keyOf(); one[key] = $0; order[++n] = key; next }
    {
      key = keyOf(); seen[key] = 1
      if (!(key in one)) { $5 = "-/" $5; print; next }
      split(one[key], a, "\t")
      worse = (rank(a[7]) > rank($7) || (rank(a[7]) == rank($7) && val(a[5], a[3]) > val($5, $3))) ? 1 : 2
      both = (a[5] != "-" ? a[5] : a[3]) " / " ($5 != "-" ? $5 : $3)
      if (worse == 1) { $3 = a[3]; $4 = a[4] }
      $5 = both
      $7 = rank(a[7]) >= rank($7) ? a[7] : $7
      print
    }
    END {
      for (i = 1; i <= n; i++) if (!(order[i] in seen)) { key = order[i]; split(one[key], a, "\t"); a[5] = a[5] "/-"; a[7] = "failed";
        print a[1], a[2], a[3], a[4], a[5], a[6], a[7] }
    }' "$work/run1" "$work/run2" >"$table"
fi

# The workload's rows, measured apart, as they were written.
if [ -n "$workload" ]; then
  awk -F'\t' -v OFS='\t' 'NF == 7 { $1 = "workload"; print }' "$workload" >>"$table"
fi

echo
kind="medians of $repetitions repetitions"
[ "$runs" -gt 1 ] && kind="$kind, two whole runs (time of the worse run; ratios of run 1 / run 2; the worse verdict)"
echo "Benchmark targets ($(git log -1 --format=%h 2>/dev/null || echo '?'), $(basename "$build_dir"), $kind;" \
     "load average $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after, on $(nproc) cores)"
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

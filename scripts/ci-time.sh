#!/usr/bin/env bash
# Measures CI as the smallest machine runs it: .ci/run on a fresh clone of the
# current commit in a temporary folder, with the compiler cache off, on two cores
# (TEMVORA_CI_CPUS, default "0,1") and two jobs. Prints the wall time and the CPU
# time (user + system) of the whole run, then where the build's time went
# (compiling, linking, other steps; the longest steps) from the build log.
# Uncommitted changes are not measured. TEMVORA_CI_TIME_KEEP=1 keeps the folder.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
cpus=${TEMVORA_CI_CPUS:-0,1}
work=$(mktemp -d /tmp/temvora-ci-time.XXXXXX)
if [ "${TEMVORA_CI_TIME_KEEP:-0}" != 1 ]; then
  trap 'rm -rf "$work"' EXIT
fi
git clone -q "$src" "$work/src"
cd "$work/src"
echo "measuring $(git log -1 --format='%h %s') in $work on cores $cpus"

export CCACHE_DISABLE=1 TEMVORA_JOBS=2 TEMVORA_BUILD_DIR=build-ci
unset TEMVORA_BUILD_TYPE
status=0
/usr/bin/time -v -o "$work/time.txt" taskset -c "$cpus" bash .ci/run >"$work/run.log" 2>&1 || status=$?
[ $status -eq 0 ] || { tail -40 "$work/run.log"; echo "ci-time: .ci/run failed ($status), log in $work/run.log"; }

awk -F': ' '/Elapsed/ {print "wall:", $2}
  /User time/ {u=$2} /System time/ {s=$2}
  END {printf "cpu: %.1f min (user %.1f, system %.1f)\n", (u+s)/60, u/60, s/60}' "$work/time.txt"
load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "load average at the end: $load (on $(nproc) cores; figures above include any wait for them)"

# The build's steps: .ninja_log holds start and end in ms of every step run.
for dir in build-ci build-ci-sanitize; do
  [ -f "$dir/.ninja_log" ] || continue
  echo "-- $dir: step times (wall, as run with 2 jobs)"
  awk -F'\t' 'NR > 1 { printf "%.1f\t%s\n", ($2 - $1) / 1000, $4 }' "$dir/.ninja_log" > "$work/steps.txt"
  awk -F'\t' '{ if ($2 ~ /\.o$/) { c += $1; nc++ } else if ($2 ~ /\.(so|a)$/ || $2 ~ /bin\//) { l += $1; nl++ } else { o += $1; no++ } }
    END { printf "compile %.0f s in %d steps, link %.0f s in %d steps, other %.0f s in %d steps\n", c, nc, l, nl, o, no }' "$work/steps.txt"
  sort -rn "$work/steps.txt" | awk -F'\t' 'NR <= 8 { printf "  %6.1f s  %s\n", $1, $2 }'
done
exit $status

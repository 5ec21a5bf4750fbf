#!/bin/sh
# Whole-process time of `linter -once -format=json` over the generated
# 1,000-file estate (the one reader_bench writes), and of the watch mode's
# first counts line for comparison. Prints the median of RUNS runs each.
#
#   bench/once_json.sh [linter binary, default build/cmd/linter/linter] [runs, default 21]
set -eu
linter=${1:-build/cmd/linter/linter}
runs=${2:-21}
estate=${TMPDIR:-/tmp}/tw-bench-estate/servers
if [ ! -d "$estate" ]; then
  echo "no estate at $estate: run build/bench/reader_bench --benchmark_filter=BM_LoadEstate first" >&2
  exit 2
fi
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
ms() { echo $(( ($2 - $1) / 1000000 )); }

times=
i=0
while [ "$i" -lt "$runs" ]; do
  start=$(date +%s%N)
  status=0
  "$linter" -once -format=json -path="$estate" >/dev/null || status=$?
  end=$(date +%s%N)
  [ "$status" -le 1 ] || { echo "linter ended with status $status" >&2; exit 1; }
  times="$times $(ms "$start" "$end")"
  i=$((i + 1))
done
echo "once -format=json: median $(echo "$times" | tr ' ' '\n' | grep . | median) ms over $runs runs"

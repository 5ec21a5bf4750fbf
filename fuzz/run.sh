#!/bin/sh
# Builds the fuzz targets with Clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each one for a while.
#
#   fuzz/run.sh [seconds per target, default 60] [target ...]
#
# New corpus entries go to a working folder outside the repository
# ($TW_FUZZ_WORK, default /tmp/tw-fuzz-work/<target>); the seeds in
# fuzz/corpus/ are only read. A crash leaves its input in the working folder
# and ends the script with status 1: add the input to
# fuzz/regressions/<target>/ once the bug is fixed.
set -eu

seconds=${1:-60}
[ $# -gt 0 ] && shift
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
src=${TW_FUZZ_SOURCE:-$root}  # a tree whose top-level list adds fuzz/
build=${TW_FUZZ_BUILD:-/tmp/build-fuzz}
work=${TW_FUZZ_WORK:-/tmp/tw-fuzz-work}
jobs=${TW_FUZZ_JOBS:-2}  # build jobs, and targets fuzzed at the same time
targets=${*:-"hcl_reader hcl_stream hcl_decode hcl_format hcl_values hcl_writer settings_json csv uuid connstr options lint_report"}

CC=clang-14 CXX=clang++-14 cmake -S "$src" -B "$build" -G Ninja -DTW_FUZZ=ON -DTW_SANITIZE=ON \
  -DTW_BENCHMARKS=OFF -DTW_WERROR=ON >/dev/null
binaries=
for t in $targets; do binaries="$binaries ${t}_fuzz"; done
# shellcheck disable=SC2086  # one word per target
cmake --build "$build" -j "$jobs" --target $binaries

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# fuzz_one TARGET: fuzzes one target for the given time; what it reports
# goes to $work/TARGET.summary and its exit status to $work/TARGET.status.
fuzz_one() {
  t=$1
  mkdir -p "$work/$t" "$work/$t-crashes"
  regressions=
  [ -d "$here/regressions/$t" ] && regressions="$here/regressions/$t"
  dict=
  [ -f "$here/dict/$t.dict" ] && dict="-dict=$here/dict/$t.dict"
  echo "== $t: ${seconds}s" >"$work/$t.summary"
  # The first folder receives new entries; the seeds are read only.
  # shellcheck disable=SC2086  # an empty dictionary or regression folder is no word
  if "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$work/$t-crashes/" $dict \
      "$work/$t" "$here/corpus/$t" $regressions 2>"$work/$t.log"; then
    grep -E '^(Done|stat::number_of_executed_units)' "$work/$t.log" >>"$work/$t.summary" || true
    echo 0 >"$work/$t.status"
  else
    {
      echo "!! $t failed; see $work/$t.log and $work/$t-crashes/"
      tail -n 40 "$work/$t.log"
    } >>"$work/$t.summary"
    echo 1 >"$work/$t.status"
  fi
}

# Each target runs on one core: $jobs of them at a time, each for the whole
# time given; their reports are printed in the order of the list.
mkdir -p "$work"
status=0
# shellcheck disable=SC2086  # one word per target
set -- $targets
while [ $# -gt 0 ]; do
  batch=
  taken=0
  while [ $# -gt 0 ] && [ "$taken" -lt "$jobs" ]; do
    batch="$batch $1"
    taken=$((taken + 1))
    shift
  done
  for t in $batch; do
    rm -f "$work/$t.status"
    fuzz_one "$t" &
  done
  wait
  for t in $batch; do
    cat "$work/$t.summary"
    [ "$(cat "$work/$t.status" 2>/dev/null)" = 0 ] || status=1
  done
done
exit $status

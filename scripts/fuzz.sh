#!/usr/bin/env bash
# Builds the fuzz targets (clang, build/fuzz) and runs each for a given time:
#   fuzz.sh [seconds per target, default 60] [targets at a time, default 2] [target ...]
# Each target starts from its checked-in seeds (fuzz/corpus/<target>/) and grows a working corpus
# in build/fuzz/corpus/<target>/, with the words of its format from fuzz/dict/<target>.dict when there
# is one; crashes go to build/fuzz/artifacts/<target>/. The runs are niced
# and single-process so that the machine stays usable. Exits 1 when any target failed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
parallel=${2:-2}
shift $(( $# < 2 ? $# : 2 ))
tree="$root/build/fuzz"
if [ ! -f "$tree/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DYOL_KERNEL_ONLY=ON -DYOL_FUZZ=ON -DYOL_BENCH=OFF >/dev/null
fi
cmake --build "$tree" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-3}" --target fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$root"/fuzz/*_fuzz.cpp; do
    t=$(basename "$src" .cpp)
    [ -x "$tree/fuzz/$t" ] && targets+=("$t")  # the graphics readers only in a tree with JUCE
  done
fi

run_one() {
  local t=$1 corpus="$tree/corpus/$1" artifacts="$tree/artifacts/$1/" log="$tree/logs/$1.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  local seeds=()
  for d in "$root/fuzz/corpus/$t" "$root/fuzz/corpus/${t%_fuzz}"; do [ -d "$d" ] && seeds+=("$d"); done
  local words=()
  [ -f "$root/fuzz/dict/$t.dict" ] && words=(-dict="$root/fuzz/dict/$t.dict")
  local status=0
  nice -n 10 "$tree/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "${words[@]}" -artifact_prefix="$artifacts" "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
  local runs cov
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo 0)
  if [ "$status" -eq 0 ]; then
    echo "$t: clean, $runs runs in ${seconds}s, coverage $cov"
  else
    echo "$t: FAILED (status $status), see $log and $artifacts"
  fi
  return "$status"
}

failed=0
pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit "$failed"

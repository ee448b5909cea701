#!/usr/bin/env bash
# Configures and builds one tree incrementally: build.sh <tree> [--target name]... [cmake options...]
# Without --target everything is built.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tree=$1; shift
targets=()
options=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--target" ] && [ $# -gt 1 ]; then
    targets+=(--target "$2")
    shift 2
  else
    options+=("$1")
    shift
  fi
done
# ccache keys hold paths relative to the source root and not the working folder, so that a clone in
# another folder hits what this one compiled. The toolkit's compilation-date call (__DATE__ and
# __TIME__ in its core) would otherwise make its largest file miss every time; a cached date is fine.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}time_macros"
if [ ! -f "$tree/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$tree" -G Ninja "${options[@]}"
else
  cmake "$tree" "${options[@]}" >/dev/null
fi
cmake --build "$tree" --parallel "$(nproc)" "${targets[@]}"

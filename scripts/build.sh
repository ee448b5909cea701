#!/usr/bin/env bash
# Configures and builds one tree incrementally: build.sh <tree> [cmake options...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tree=$1; shift
if [ ! -f "$tree/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$tree" -G Ninja "$@"
else
  cmake "$tree" "$@" >/dev/null
fi
cmake --build "$tree" --parallel "$(nproc)"

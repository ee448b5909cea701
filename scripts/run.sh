#!/usr/bin/env bash
# Builds the program and runs it on a patcher: run.sh [file] (default: the example patcher).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup-deps.sh"
bash "$root/scripts/build.sh" "$root/build/main" -DCMAKE_BUILD_TYPE=Release
exec "$root/build/main/yolapp.app/Contents/MacOS/yolapp" "${1:-$root/examples/hello.yolpat}"

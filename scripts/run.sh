#!/usr/bin/env bash
# Builds the program and runs it on a patcher: run.sh [file] (default: the example patcher).
# Only what the program needs to run is built (no tests, no benchmarks); the exit status is the
# program's (README.md, "Exit status").
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup-deps.sh"
bash "$root/scripts/build.sh" "$root/build/main" --target yolapp_bundle -DCMAKE_BUILD_TYPE=Release
[ $# -gt 0 ] || set -- "$root/examples/hello.yolpat"
exec "$root/build/main/program/yolapp.app/Contents/MacOS/yolapp" "$@"

#!/usr/bin/env bash
# Builds and runs every test: the main tree (Release: tests, benchmark smoke runs, the program) and
# everything again under AddressSanitizer and UndefinedBehaviorSanitizer, compiled with clang (whose
# UndefinedBehaviorSanitizer also checks the types of calls through function pointers). One ctest
# run covers both.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup-deps.sh"

asan="$root/build/asan"
main="$root/build/main"
# A tree configured with another compiler is made anew.
if [ -f "$asan/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$asan/CMakeCache.txt"; then
  rm -rf "$asan"
fi
CC=clang CXX=clang++ bash "$root/scripts/build.sh" "$asan" -DCMAKE_BUILD_TYPE=Debug -DYOL_KERNEL_ONLY=OFF \
  -DYOL_SANITIZE=ON -DYOL_BENCH=OFF -DYOL_TEST_PREFIX=asan.
bash "$root/scripts/build.sh" "$main" -DCMAKE_BUILD_TYPE=Release "-DYOL_EXTRA_TEST_DIRS=$asan"

# Tests that need windows get a virtual display.
xvfb_pid=
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  for n in $(seq 90 120); do
    if [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      xvfb_pid=$!
      export DISPLAY=":$n"
      break
    fi
  done
fi
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true' EXIT

ctest --test-dir "$main" --output-on-failure --parallel "$(nproc)" --timeout 600

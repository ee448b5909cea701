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

# Tests that need windows get a virtual display, on a number of its own (well away from the ":0"
# the toolkit opens when DISPLAY is unset). The server writes the number when it accepts
# connections (-displayfd), so no test connects before it is up; a number taken meanwhile by
# another server makes this one fail at once, and the next is tried.
xvfb_pid=
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  ready=$(mktemp -u)
  mkfifo "$ready"
  for n in $(seq 90 120); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
    xvfb_pid=$!
    if read -r -t 30 up <"$ready" && [ "$up" = "$n" ]; then
      export DISPLAY=":$n"
      break
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  done
  rm -f "$ready"
fi
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true' EXIT

ctest --test-dir "$main" --output-on-failure --parallel "$(nproc)" --timeout 600

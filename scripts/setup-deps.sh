#!/usr/bin/env bash
# Installs with apt-get what the build and the tests need, and does nothing when all is present.
set -euo pipefail

packages=(
  # toolchain and build
  g++ cmake ninja-build ccache pkg-config python3 git
  # tests, benchmarks, fuzzing
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  # the sound-file tests cross-check their headers with sox, the MIDI file tests with mido
  sox python3-mido
  # profiling: a sampling profiler and instruction counts (callgrind)
  linux-perf valgrind
  # JUCE and what its modules need on Linux
  juce-modules-source libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
  libxcursor-dev libxext-dev libgl1-mesa-dev
  # libraries the program calls (the ALSA sequencer for the MIDI driver, and JUCE's audio)
  zlib1g-dev libpng-dev libjpeg-dev libexpat1-dev libasound2-dev
  # the drawing object's off-screen GL (Mesa) and GLU
  libosmesa6-dev libglu1-mesa-dev
  # headless runs of the interface tests, and the fonts they measure with
  xvfb xauth fonts-liberation fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

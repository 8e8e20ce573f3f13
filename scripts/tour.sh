#!/usr/bin/env bash
# Builds the library and runs the tour of what it can do. The build is quiet
# unless it fails. The tour counts the lines and words of its standard
# input: what is piped in, or README.md when standard input is a terminal.
# NUSK_JOBS overrides the build's job count, which is the number of processors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=${NUSK_JOBS:-$(nproc)}
log=build/release/tour-build.log
mkdir -p build/release
if ! { cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUSK_TESTS=OFF &&
       cmake --build build/release --target tour -j "$jobs"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "building the tour failed" >&2
  exit 1
fi
if [ -t 0 ]; then
  exec build/release/examples/tour <README.md
fi
exec build/release/examples/tour

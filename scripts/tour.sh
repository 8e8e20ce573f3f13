#!/usr/bin/env bash
# Builds the library and runs the tour of what it can do.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUSK_TESTS=OFF >/dev/null
cmake --build build/release --target tour
build/release/examples/tour

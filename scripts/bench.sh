#!/usr/bin/env bash
# Builds every benchmark in release mode, runs each and prints its ratio table.
# Usage: scripts/bench.sh [name ...]   (default: every program under bench/)
# NUSK_JOBS overrides the build's job count, which is the number of processors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=${NUSK_JOBS:-$(nproc)}
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUSK_TESTS=OFF -DNUSK_EXAMPLES=OFF \
  -DNUSK_BENCHMARKS=ON >/dev/null
cmake --build build/bench -j "$jobs"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for d in bench/*/; do names+=("$(basename "$d")"); done
fi
for name in "${names[@]}"; do
  bin=build/bench/bench/$name/bench_$name
  [ -x "$bin" ] || { echo "no benchmark $name"; continue; }
  echo "== $name"
  "$bin" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="build/bench/$name.json" --benchmark_out_format=json >/dev/null
  python3 tools/bench_ratios.py "build/bench/$name.json"
done

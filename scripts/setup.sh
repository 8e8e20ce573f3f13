#!/usr/bin/env bash
# Installs what building, testing and benchmarking need, when it is missing.
# Debian packages only; runs apt-get only when something is absent.
set -euo pipefail

packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
          libfmt-dev zlib1g-dev nodejs binutils pkg-config
          # llvm-symbolizer: the symbolizer's second oracle and a benchmark peer.
          llvm-14
          # Peers of the benchmarks only.
          libboost-dev libsimdjson-dev libdouble-conversion-dev libfast-float-dev libabsl-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

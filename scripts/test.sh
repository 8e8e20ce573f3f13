#!/usr/bin/env bash
# Builds and runs the whole test suite:
#  1. the committed Unicode and float tables against their generators;
#  2. g++ with AddressSanitizer and UndefinedBehaviorSanitizer, every test;
#  3. clang++, warnings as errors, every test, every benchmark built (not
#     run), and the tour run;
#  4. g++ with ThreadSanitizer, every test labelled "threads" (the folders of
#     the modules threads meet, and the standard streams);
#  5. an outside project that finds the installed library with CMake and with pkg-config;
#  6. clang++ with libFuzzer and AddressSanitizer, every fuzz target for a bounded time.
# NUSK_JOBS overrides the job count, which is the number of processors.
# With CI=true, data the tests need (../shared/data) must be there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=${NUSK_JOBS:-$(nproc)}

echo "== Unicode tables"
ucd=../shared/data/unicode-13.0.0.tgz
if [ -f "$ucd" ]; then
  node tools/unicode/gen.mjs --check "$ucd"
elif [ "${CI:-}" = true ]; then
  echo "missing $ucd" >&2
  exit 1
else
  echo "skipped: $ucd is missing"
fi

echo "== float tables"
python3 tools/float/gen_tables.py --check

echo "== g++, AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build/test-gcc -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ \
  -DNUSK_SANITIZE=address,undefined -DCMAKE_CXX_FLAGS=-Werror >/dev/null
cmake --build build/test-gcc -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/test-gcc -j "$jobs" --output-on-failure

echo "== clang++, benchmarks built, the tour"
cmake -S . -B build/test-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS=-Werror -DNUSK_BENCHMARKS=ON >/dev/null
cmake --build build/test-clang -j "$jobs"
ctest --test-dir build/test-clang -j "$jobs" --output-on-failure
if ! build/test-clang/examples/tour </dev/null >build/test-clang/tour.log 2>&1; then
  cat build/test-clang/tour.log
  echo "the tour failed" >&2
  exit 1
fi

echo "== g++, ThreadSanitizer, tests labelled threads"
# Warnings are the other stages' business: g++ warns about what it cannot
# instrument and about uninitialised values it misreads under this build.
cmake -S . -B build/test-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
  -DNUSK_SANITIZE=thread -DNUSK_EXAMPLES=OFF >/dev/null
cmake --build build/test-tsan -j "$jobs" --target tests_labelled_threads
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/test-tsan -j "$jobs" -L threads --output-on-failure

echo "== installed library used by an outside project"
prefix=$(pwd)/build/install
rm -rf "$prefix"
cmake --install build/test-clang --prefix "$prefix" >/dev/null
cmake -S examples/outside -B build/outside -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build build/outside
LD_LIBRARY_PATH="$prefix/lib" build/outside/outside
PKG_CONFIG_PATH="$prefix/lib/pkgconfig" clang++ examples/outside/main.cpp -o build/outside/outside-pkgconfig \
  $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs nusk)
LD_LIBRARY_PATH="$prefix/lib" build/outside/outside-pkgconfig

echo "== clang++, libFuzzer + AddressSanitizer, fuzz targets"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DNUSK_SANITIZE=address,undefined -DNUSK_FUZZ=ON -DNUSK_EXAMPLES=OFF \
  -DNUSK_FUZZ_SECONDS="${NUSK_FUZZ_SECONDS:-20}" >/dev/null
cmake --build build/fuzz -j "$jobs" --target nusk_fuzzers
if ctest --test-dir build/fuzz -N -R '^fuzz' | grep -q 'Total Tests: [1-9]'; then
  ctest --test-dir build/fuzz -j "$jobs" -R '^fuzz' --output-on-failure
fi
echo "all test stages passed"

#!/usr/bin/env bash
# Builds and runs the whole test suite:
#  1. g++ with AddressSanitizer and UndefinedBehaviorSanitizer, every test;
#  2. clang++, warnings as errors, every test;
#  3. g++ with ThreadSanitizer, the tests of locks, once-cells, threads and shared boxes;
#  4. an outside project that finds the installed library with CMake and with pkg-config;
#  5. clang++ with libFuzzer and AddressSanitizer, every fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=${NUSK_JOBS:-$(nproc)}

echo "== g++, AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build/test-gcc -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ \
  -DNUSK_SANITIZE=address,undefined -DCMAKE_CXX_FLAGS=-Werror >/dev/null
cmake --build build/test-gcc -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/test-gcc -j "$jobs" --output-on-failure

echo "== clang++"
cmake -S . -B build/test-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS=-Werror >/dev/null
cmake --build build/test-clang -j "$jobs"
ctest --test-dir build/test-clang -j "$jobs" --output-on-failure

echo "== g++, ThreadSanitizer, synchronisation tests"
# Warnings are the other stages' business: g++ warns about what it cannot
# instrument and about uninitialised values it misreads under this build.
cmake -S . -B build/test-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
  -DNUSK_SANITIZE=thread -DNUSK_EXAMPLES=OFF >/dev/null
cmake --build build/test-tsan -j "$jobs" --target nusk_unit_tests
sync_tests='Mutex*:Condvar*:Barrier*:RwLock*:RWLock*:Poison*:LockResult*:StaticMutex*:MovableMutex*:ReentrantMutex*'
sync_tests+=':Remutex*:SharedRWLock*:Once*:SyncOnceCell*:SyncLazy*:ArcTest*:Park*:Spawn*:UnwindPoison*:LocalKey*:Thread*'
sync_tests+=':Channel*:Mpsc*'
# Death tests fork a process that has threads, which the sanitizer reports on its own.
TSAN_OPTIONS=halt_on_error=1 build/test-tsan/tests/nusk_unit_tests --gtest_filter="$sync_tests:-*DeathTest*:Thread.NameWithNulPanics"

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

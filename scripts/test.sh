#!/usr/bin/env bash
# Builds and runs the whole test suite:
#  1. the committed Unicode and float tables against their generators;
#  2. g++ with AddressSanitizer and UndefinedBehaviorSanitizer, every test;
#  3. clang++, warnings as errors, every test, every benchmark built (not
#     run), and the tour run;
#  4. g++ with ThreadSanitizer, every test labelled "threads" (the folders of
#     the modules threads meet, and the standard streams);
#  5. an outside project that finds the installed library with CMake and with
#     pkg-config and builds the example programs with it, which must print
#     what they print here;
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
if ! build/test-clang/examples/tour <README.md >build/test-clang/tour.log 2>&1 ||
   ! grep -q "^thread 'indexer' panicked at" build/test-clang/tour.log; then
  cat build/test-clang/tour.log
  echo "the tour failed or showed no panic report" >&2
  exit 1
fi

echo "== g++, ThreadSanitizer, tests labelled threads"
# Warnings are the other stages' business: g++ warns about what it cannot
# instrument and about uninitialised values it misreads under this build.
# -O1 with line tables only: what the sanitizer's reports need, at half the
# compile time of full debug information.
cmake -S . -B build/test-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DNUSK_SANITIZE=thread -DNUSK_EXAMPLES=OFF >/dev/null
cmake --build build/test-tsan -j "$jobs" --target tests_labelled_threads
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/test-tsan -j "$jobs" -L threads --output-on-failure

echo "== installed library used by an outside project"
prefix=$(pwd)/build/install
rm -rf "$prefix"
cmake --install build/test-clang --prefix "$prefix" >/dev/null
cmake -S examples/outside -B build/outside -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build build/outside
mkdir -p build/outside/pkgconfig
pkg_flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs nusk)
for program in outside word_count worker_pool line_count; do
  source=examples/$program/main.cpp
  # shellcheck disable=SC2086 # the flags are words
  clang++ -Wall -Wextra -Werror "$source" -o build/outside/pkgconfig/$program $pkg_flags
done
# check <program> <input, printf %b escapes> <expected standard output> [argument...]
check() {
  local out
  if ! out=$(printf '%b' "$2" | LD_LIBRARY_PATH="$prefix/lib" "$1" "${@:4}" 2>"$1.stderr"); then
    cat "$1.stderr" >&2
    echo "$1 failed" >&2
    exit 1
  fi
  if [ "$out" != "$3" ]; then
    printf '%s printed\n%s\ninstead of\n%s\n' "$1" "$out" "$3" >&2
    exit 1
  fi
}
printf 'one\ntwo' >build/outside/two_lines.txt
for dir in build/outside build/outside/pkgconfig; do
  check $dir/outside '' 'outside project linked against libnusk: 7 "ok"'
  check $dir/word_count 'b a\n  b\n' $'      2 b\n      1 a\n3 words, 2 different'
  check $dir/line_count 'one\ntwo' '2 lines, 7 bytes'
  check $dir/line_count '' 'build/outside/two_lines.txt: 2 lines, 7 bytes' build/outside/two_lines.txt
  if LD_LIBRARY_PATH="$prefix/lib" $dir/line_count build/outside/missing 2>$dir/missing.stderr; then
    echo "$dir/line_count counted a missing file" >&2
    exit 1
  fi
  grep -q "^line_count: build/outside/missing: No such file or directory" $dir/missing.stderr
  check $dir/worker_pool '' "$(printf 'job %s\n' '0: panicked: job 0 has no Collatz sequence' '1: 0 steps' \
    '9: 19 steps' '27: 111 steps' '97: 118 steps' '871: 178 steps' '6171: 261 steps' '77031: 350 steps' \
    '837799: 524 steps')"
  grep -q "panicked at 'job 0 has no Collatz sequence'" $dir/worker_pool.stderr
done

echo "== clang++, libFuzzer + AddressSanitizer, fuzz targets"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DNUSK_SANITIZE=address,undefined -DNUSK_FUZZ=ON -DNUSK_EXAMPLES=OFF \
  -DNUSK_FUZZ_SECONDS="${NUSK_FUZZ_SECONDS:-5}" >/dev/null
cmake --build build/fuzz -j "$jobs" --target nusk_fuzzers
if ctest --test-dir build/fuzz -N -R '^fuzz' | grep -q 'Total Tests: [1-9]'; then
  ctest --test-dir build/fuzz -j "$jobs" -R '^fuzz' --output-on-failure
fi
echo "all test stages passed"

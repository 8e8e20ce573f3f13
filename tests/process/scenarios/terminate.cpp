// A panic that C++ stops: at a noexcept boundary, or in a catch (...) that
// calls std::terminate. The C++ runtime then looks for the type of the
// exception it holds, in the bytes in front of the exception object; the
// process must end by SIGABRT however those bytes were used before.
//
// Usage: terminate noexcept | catch_all. Built at -O0 and at -O2: the two
// levels reach the terminate handler along different paths.
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "nusk/panicking.hpp"
#include "nusk/rt/main.hpp"
#include "vesh/str.hpp"

namespace {

// Leaves freed blocks full of non-zero bytes on the heap, around every size
// an exception object may have, so that whatever lies in front of the next
// one is garbage unless it is the object's own.
void dirty_the_heap() {
  constexpr int SIZES = 24, EACH = 16;
  void* blocks[SIZES][EACH];
  for (int s = 0; s < SIZES; ++s) {
    for (int i = 0; i < EACH; ++i) {
      const size_t size = 32 + 16 * static_cast<size_t>(s);
      blocks[s][i] = std::malloc(size);
      std::memset(blocks[s][i], 0xA5, size);
    }
  }
  for (int i = EACH - 1; i >= 0; --i)
    for (int s = 0; s < SIZES; ++s) std::free(blocks[s][i]);
}

__attribute__((noinline)) void inner() { nusk::panicking::begin_panic(vesh::str("boom")); }
__attribute__((noinline)) void wrapper() noexcept { inner(); }

}  // namespace

int main(int argc, char** argv) {
  const std::string scenario = argc > 1 ? argv[1] : "";
  return nusk::rt::start(argc, argv, [&] {
    dirty_the_heap();
    if (scenario == "noexcept") wrapper();
    if (scenario == "catch_all") {
      try {
        inner();
      } catch (...) {
        std::terminate();
      }
    }
    return 99;
  });
}

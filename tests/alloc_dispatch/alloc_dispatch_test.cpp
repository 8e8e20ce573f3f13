// The default allocator's choice of C-library function, seen from outside.
//
// This program defines malloc, calloc, realloc, posix_memalign and free
// itself; the library's calls bind to these definitions, which note each
// call while a test records and hand it on to the C library's own
// implementation. Nothing in the library knows about it.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "pilv/alloc/global.hpp"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* ptr, size_t size);
void* __libc_memalign(size_t align, size_t size);
void __libc_free(void* ptr);
}

namespace {

enum class Fn { Malloc, Calloc, Realloc, PosixMemalign, Free };

struct Call {
  Fn fn;
  size_t a, b;  // malloc: size; calloc: count, size; realloc: size; posix_memalign: alignment, size
  bool operator==(const Call&) const = default;
};

// A fixed log: recording must not allocate.
Call g_log[16];
int g_count = 0;
bool g_recording = false;

void note(Fn fn, size_t a, size_t b) {
  if (g_recording && g_count < 16) g_log[g_count++] = {fn, a, b};
}

std::vector<Call> record(void (*body)()) {
  g_count = 0;
  g_recording = true;
  body();
  g_recording = false;
  return std::vector<Call>(g_log, g_log + g_count);
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
  note(Fn::Malloc, size, 0);
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  note(Fn::Calloc, count, size);
  return __libc_calloc(count, size);
}
void* realloc(void* ptr, size_t size) {
  note(Fn::Realloc, size, 0);
  return __libc_realloc(ptr, size);
}
int posix_memalign(void** out, size_t align, size_t size) {
  note(Fn::PosixMemalign, align, size);
  // The checks the C library makes: a power of two, at least a pointer.
  if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
  void* p = __libc_memalign(align, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* ptr) {
  if (ptr != nullptr) note(Fn::Free, 0, 0);
  __libc_free(ptr);
}

}  // extern "C"

namespace {

using vesh::u8;
using vesh::usize;

// The request under test; the bodies read it because `record` takes a plain
// function.
usize g_size, g_align, g_new_size;
bool g_zeroed;

std::string describe(const std::vector<Call>& calls) {
  static const char* names[] = {"malloc", "calloc", "realloc", "posix_memalign", "free"};
  std::string out;
  for (const Call& c : calls)
    out += std::string(names[int(c.fn)]) + "(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ") ";
  return out;
}

}  // namespace

TEST(AllocDispatch, AllocationPicksTheFunctionByAlignmentAndSize) {
  struct Case {
    usize size, align;
    bool zeroed;
    Call want;
  } cases[] = {
      {1, 1, false, {Fn::Malloc, 1, 0}},
      {16, 16, false, {Fn::Malloc, 16, 0}},
      {8, 16, false, {Fn::PosixMemalign, 16, 8}},  // smaller than its alignment
      {64, 32, false, {Fn::PosixMemalign, 32, 64}},
      {1, 2, false, {Fn::PosixMemalign, 8, 1}},  // never below a pointer's size
      {4, 4, true, {Fn::Calloc, 4, 1}},
      {8, 16, true, {Fn::PosixMemalign, 16, 8}},
      {3, 4, true, {Fn::PosixMemalign, 8, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " align " << c.align << (c.zeroed ? " zeroed" : ""));
    g_size = c.size;
    g_align = c.align;
    g_zeroed = c.zeroed;
    std::vector<Call> calls = record([] {
      u8* p = g_zeroed ? __vorn_alloc_zeroed(g_size, g_align) : __vorn_alloc(g_size, g_align);
      if (p == nullptr) abort();
      __vorn_dealloc(p, g_size, g_align);
    });
    EXPECT_EQ(calls, (std::vector<Call>{c.want, {Fn::Free, 0, 0}})) << describe(calls);
  }
}

TEST(AllocDispatch, ReallocationMovesOverAlignedBlocksByHand) {
  struct Case {
    usize size, align, new_size;
    std::vector<Call> want;
  } cases[] = {
      {16, 8, 32, {{Fn::Realloc, 32, 0}}},
      {4096, 4096, 8192, {{Fn::PosixMemalign, 4096, 8192}, {Fn::Free, 0, 0}}},
      {32, 16, 8, {{Fn::PosixMemalign, 16, 8}, {Fn::Free, 0, 0}}},  // now smaller than its alignment
      {8, 16, 16, {{Fn::Realloc, 16, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " -> " << c.new_size << " at " << c.align);
    g_size = c.size;
    g_align = c.align;
    g_new_size = c.new_size;
    static u8* block;
    block = __vorn_alloc(g_size, g_align);
    ASSERT_NE(block, nullptr);
    std::vector<Call> calls = record([] {
      block = __vorn_realloc(block, g_size, g_align, g_new_size);
      if (block == nullptr) abort();
    });
    EXPECT_EQ(calls, c.want) << describe(calls);
    __vorn_dealloc(block, g_new_size, g_align);
  }
}

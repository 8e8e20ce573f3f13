/*
 * Exercises the allocator through its raw entry points and its typed wrappers, then the hook that
 * runs when an allocation fails. The allocation tests fill whole blocks and read them back, so a
 * wrong size, alignment or copy shows up as a failed check or a sanitizer report. The hook is
 * state shared by the whole process: the tests that end in an abort install theirs in the child
 * process of a death test, and the one that runs in the parent puts the default back by taking its
 * hook.
 */
#include <csignal>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>
#include <unistd.h>

#include "nusk/alloc/hook.hpp"
#include "nusk/alloc/system.hpp"
#include "nusk/process/abort.hpp"
#include "pilv/alloc/global.hpp"
#include "test_sink.hpp"

using namespace vesh;
using alloc::Layout;

// Requests that cannot be met must come back as null, not as a sanitizer
// report: the failure paths are what these tests look at.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with this macro, while the check above asks through __has_feature.
#define TEST_UNDER_ASAN 1
#endif
#ifdef TEST_UNDER_ASAN
// The sanitizer runtime looks this function up by its unmangled name at startup, hence extern "C".
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

// Far more than the address space: every allocator refuses it at once.
constexpr usize HUGE = usize{1} << 60;

// The alignment must not be zero, as it is the divisor.
bool aligned(const void* p, usize align) { return reinterpret_cast<std::uintptr_t>(p) % align == 0; }

}  // namespace

TEST(SystemAlloc, BlocksAreAlignedWritableAndZeroedWhenAsked) {
  struct Case {
    usize size, align;
  } cases[] = {
      {1, 1},  {1, 2},   {4, 4},   {8, 16},    {16, 16},  {24, 8},
      {64, 32}, {100, 64}, {1, 4096}, {4096, 4096}, {3, 8192},
  };
  for (const Case& c : cases) {
    // The plain round comes first and leaves its block full of 0xAB. The zeroed round may be given
    // that same memory, so it can't pass merely because the memory was fresh.
    for (bool zeroed : {false, true}) {
      SCOPED_TRACE(testing::Message() << "size " << c.size << " align " << c.align << " zeroed " << zeroed);
      u8* p = zeroed ? __vorn_alloc_zeroed(c.size, c.align) : __vorn_alloc(c.size, c.align);
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(aligned(p, c.align));
      if (zeroed) {
        for (usize i = 0; i < c.size; ++i) ASSERT_EQ(p[i], 0) << i;
      }
      std::memset(p, 0xAB, c.size);
      __vorn_dealloc(p, c.size, c.align);
    }
  }
}

TEST(SystemAlloc, ReallocKeepsAlignmentAndTheCommonPrefix) {
  struct Case {
    usize old_size, align, new_size;
  } cases[] = {
      {4096, 4096, 8192},  // over-aligned growth: a fresh block, 4096 bytes copied
      {4096, 4096, 100},   // over-aligned shrink: 100 bytes copied
      {8, 16, 4},          // size below the alignment
      {16, 8, 4},          // now smaller than its alignment: must stay aligned
      {32, 16, 1000},      // plain realloc
      {1000, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.old_size << " -> " << c.new_size << " at " << c.align);
    u8* p = __vorn_alloc(c.old_size, c.align);
    ASSERT_NE(p, nullptr);
    // 7 is odd, so any 256 consecutive bytes differ from each other: i = 36 gives 253 and i = 37
    // wraps to 4. Bytes copied from a slightly wrong offset are therefore noticed.
    for (usize i = 0; i < c.old_size; ++i) p[i] = static_cast<u8>(i * 7 + 1);
    u8* q = __vorn_realloc(p, c.old_size, c.align, c.new_size);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(aligned(q, c.align));
    // Only the shorter length survives: 4096 to 100 keeps 100 bytes, 32 to 1000 keeps 32.
    usize kept = c.old_size < c.new_size ? c.old_size : c.new_size;
    for (usize i = 0; i < kept; ++i) ASSERT_EQ(q[i], static_cast<u8>(i * 7 + 1)) << i;
    std::memset(q, 0, c.new_size);
    // The block now has the new size, and that is the size it must be freed with.
    __vorn_dealloc(q, c.new_size, c.align);
  }
}

TEST(SystemAlloc, FailuresAreNullAndAFailedReallocKeepsTheOldBlock) {
  EXPECT_EQ(__vorn_alloc(HUGE, 1), nullptr);
  EXPECT_EQ(__vorn_alloc(HUGE, 64), nullptr);
  EXPECT_EQ(__vorn_alloc_zeroed(HUGE, 1), nullptr);
  EXPECT_EQ(__vorn_alloc_zeroed(HUGE, 64), nullptr);
  // One ordinary and one over-aligned block, since over-aligned growth takes a path of its own.
  for (usize align : {usize{8}, usize{4096}}) {
    SCOPED_TRACE(align);
    u8* p = __vorn_alloc(64, align);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x5A, 64);
    EXPECT_EQ(__vorn_realloc(p, 64, align, HUGE), nullptr);
    // After a failed realloc the caller still owns the old block, so its contents are checked and
    // it is freed here.
    for (usize i = 0; i < 64; ++i) ASSERT_EQ(p[i], 0x5A) << i;
    __vorn_dealloc(p, 64, align);
  }
}

TEST(SystemAlloc, TypedWrappersForwardToTheSameAllocator) {
  Layout l = Layout::from_size_align(48, 64).unwrap();
  u8* p = nusk::alloc::System::alloc_zeroed(l);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(aligned(p, 64));
  // Marks the last of the 48 bytes, so the check after growing to 96 covers the far end of the
  // copied part.
  p[47] = 1;
  p = nusk::alloc::System::realloc(p, l, 96);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[47], 1);
  // Freed through the other wrapper and with the grown size, which works only if both reach one
  // allocator.
  pilv::alloc::dealloc(p, Layout::from_size_align_unchecked(96, 64));

  // Global accepts zero sizes without touching the allocator.
  Layout empty = Layout::from_size_align_unchecked(0, 16);
  // A zero-sized request yields the layout's dangling pointer, so there is nothing to free.
  EXPECT_EQ(pilv::alloc::Global::allocate(empty).unwrap(), empty.dangling());
  EXPECT_TRUE(pilv::alloc::Global::allocate(Layout::from_size_align_unchecked(HUGE, 8)).is_err());

  using test_support::format_with;
  auto plain = [](vesh::fmt::Formatter&) {};
  EXPECT_EQ(format_with<vesh::fmt::Debug>(nusk::alloc::System{}, plain), "System");
  EXPECT_EQ(format_with<vesh::fmt::Debug>(pilv::alloc::Global{}, plain), "Global");
}

namespace {

// These two are told apart by address alone and never called.
void hook_a(Layout) {}
void hook_b(Layout) {}

void loud_hook(Layout layout) {
  char text[64];
  // The longest text is 16 + 20 + 1 + 20 + 1 = 58 characters with two 64-bit numbers, so it fits
  // the buffer and n is the number of bytes to write.
  int n = snprintf(text, sizeof text, "custom hook saw %zu/%zu\n", layout.size(), layout.align());
  (void)!write(2, text, static_cast<size_t>(n));
}

}  // namespace

TEST(AllocErrorHook, TakeReturnsTheSetHookOnceThenTheDefault) {
  using nusk::alloc::default_alloc_error_hook;
  using nusk::alloc::set_alloc_error_hook;
  using nusk::alloc::take_alloc_error_hook;
  // Holds only if no earlier test in this process left a hook installed.
  EXPECT_EQ(take_alloc_error_hook(), &default_alloc_error_hook);
  set_alloc_error_hook(&hook_a);
  set_alloc_error_hook(&hook_b);  // replaces, the first is gone
  EXPECT_EQ(take_alloc_error_hook(), &hook_b);
  EXPECT_EQ(take_alloc_error_hook(), &default_alloc_error_hook);
}

TEST(AllocErrorDeathTest, DefaultHookPrintsTheSizeAndAborts) {
  // The anchors make the pattern cover all of standard error, so extra output fails the test too.
  EXPECT_EXIT(pilv::alloc::handle_alloc_error(Layout::from_size_align_unchecked(1048576, 1)),
              testing::KilledBySignal(SIGABRT), "^memory allocation of 1048576 bytes failed$");
}

TEST(AllocErrorDeathTest, SetHookRunsInsteadOfTheDefault) {
  // The hook returns normally, yet the process must still die of SIGABRT.
  EXPECT_EXIT(
      {
        nusk::alloc::set_alloc_error_hook(&loud_hook);
        pilv::alloc::handle_alloc_error(Layout::from_size_align_unchecked(24, 8));
      },
      testing::KilledBySignal(SIGABRT), "^custom hook saw 24/8\n$");
}

TEST(AllocErrorDeathTest, ProcessAbortIsSilent) {
  EXPECT_EXIT(nusk::process::abort(), testing::KilledBySignal(SIGABRT), "^$");
}

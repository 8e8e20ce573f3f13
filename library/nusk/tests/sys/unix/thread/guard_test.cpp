/*
 * Checks the address ranges reported for stack guards against the kernel's view in
 * /proc/self/maps. The main thread's range has to end where its stack may no longer grow; for
 * other threads, a helper starts a pthread with a chosen guard size and asks from inside it,
 * because the answer concerns the calling thread. The address of a local variable locates the
 * stack's mapping.
 */
#include "nusk/sys/unix/thread/guard.hpp"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace guard = nusk::sys::unix::thread::guard;
using vesh::usize;

namespace {

struct Mapping {
  usize start = 0;
  usize end = 0;
  std::string perms;
  std::string name;
};

// The mapping that holds `address`, or one with `end == 0`.
Mapping mapping_of(usize address) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream in(line);
    Mapping m;
    // In a line starting "1000-3000 r-xp", the first hex number stops at the dash, the char
    // swallows it, and the second number follows. An unnamed mapping makes the last extraction
    // fail and leaves the name empty.
    char dash = 0;
    std::string offset, device, inode;
    in >> std::hex >> m.start >> dash >> m.end >> m.perms >> offset >> device >> inode >> m.name;
    if (m.start <= address && address < m.end) return m;
  }
  return {};
}

usize page() { return static_cast<usize>(sysconf(_SC_PAGESIZE)); }

// Runs `body` on a fresh thread whose guard is `guard_size` bytes.
void on_thread(usize guard_size, std::function<void()> body) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setguardsize(&attr, guard_size), 0);
  pthread_t thread;
  // A lambda without captures converts to the function pointer pthread_create takes. The body
  // travels by address, which stays valid because this function joins the thread before returning.
  auto start = [](void* arg) -> void* {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, start, &body), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attr);
}

TEST(GuardInit, IsThePageWhereTheMainStackStopsGrowing) {
  const vesh::Option<guard::Range> range = guard::init();
  ASSERT_TRUE(range.is_some());
  EXPECT_EQ(guard::PAGE_SIZE.load(), page());
  EXPECT_EQ(range->end - range->start, page());
  EXPECT_EQ(range->end % page(), 0u);

  volatile int local = 0;
  const usize here = reinterpret_cast<usize>(&local);
  EXPECT_LT(range->end, here);
  // The kernel lets the stack grow to the limit below the top of its mapping.
  struct rlimit limit {};
  ASSERT_EQ(getrlimit(RLIMIT_STACK, &limit), 0);
  const Mapping stack = mapping_of(here);
  ASSERT_EQ(stack.name, "[stack]");
  // Without a finite, page-aligned limit there is no exact boundary to compare, and a limit above
  // the mapping's end would wrap the subtraction. A limit of 0x800000 under an end of
  // 0x7ffffffff000 gives 0x7fffff7ff000.
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur % page() == 0 && limit.rlim_cur < stack.end) {
    EXPECT_EQ(range->end, stack.end - limit.rlim_cur);
  }
}

TEST(GuardCurrent, CoversTheInaccessiblePagesBelowTheThreadsStack) {
  for (usize pages : {1u, 16u}) {
    SCOPED_TRACE(pages);
    const usize guard_size = pages * page();
    on_thread(guard_size, [guard_size] {
      const vesh::Option<guard::Range> range = guard::current();
      ASSERT_TRUE(range.is_some());
      // With 4096-byte pages and 16 of them requested, the guard is 65536 bytes and the range
      // 131072.
      EXPECT_EQ(range->end - range->start, 2 * guard_size);

      volatile int local = 0;
      const Mapping stack = mapping_of(reinterpret_cast<usize>(&local));
      ASSERT_NE(stack.end, 0u);
      const Mapping below = mapping_of(stack.start - 1);
      EXPECT_EQ(below.perms, "---p");
      EXPECT_LE(range->start, stack.start - guard_size);
      EXPECT_GE(range->end, stack.start);
    });
  }
}

TEST(GuardCurrentDeathTest, ThreadWithoutGuardPanics) {
  EXPECT_DEATH(on_thread(0, [] { (void)guard::current(); }), "there is no guard page");
}

}  // namespace

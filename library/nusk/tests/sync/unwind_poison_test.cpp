// Poisoning by a real panic: a thread that panics while holding a lock
// leaves it poisoned for everyone after it.

#include <gtest/gtest.h>

#include "nusk/panic.hpp"
#include "nusk/sync/mutex.hpp"
#include "nusk/sync/rwlock.hpp"
#include "nusk/thread.hpp"
#include "vesh/panicking.hpp"

namespace {

// Keeps the panic report of the expected panics off the test output, and
// puts back whatever hook was there.
struct QuietPanics {
  nusk::panicking::Hook previous = nusk::panic::take_hook();
  QuietPanics() { nusk::panic::set_hook([](const vesh::panic::PanicInfo&) {}); }
  ~QuietPanics() { nusk::panic::set_hook(std::move(previous)); }
};

}  // namespace

TEST(UnwindPoison, PanicWhileHoldingTheLockPoisonsIt) {
  QuietPanics quiet;
  nusk::sync::Mutex<int> m(1);
  nusk::sync::RwLock<int> rw(2);
  auto h = nusk::thread::spawn([&] {
    auto g = m.lock().unwrap();
    auto w = rw.write().unwrap();
    *g = 10;
    vesh::panicking::panic("inside the lock");
  });
  EXPECT_TRUE(std::move(h).join().is_err());
  EXPECT_TRUE(m.is_poisoned());
  EXPECT_TRUE(rw.is_poisoned());
  auto r = m.lock();
  ASSERT_TRUE(r.is_err());
  EXPECT_EQ(*std::move(r).unwrap_err().into_inner(), 10);  // the data is still reachable
}

TEST(UnwindPoison, CaughtPanicWithoutAGuardLeavesTheLockClean) {
  QuietPanics quiet;
  nusk::sync::Mutex<int> m(1);
  auto r = nusk::panic::catch_unwind([&] {
    { auto g = m.lock().unwrap(); }
    vesh::panicking::panic("after the guard");
  });
  EXPECT_TRUE(r.is_err());
  EXPECT_FALSE(m.is_poisoned());
}

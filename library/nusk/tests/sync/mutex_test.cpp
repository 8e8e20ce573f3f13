/*
 * Checks a mutex that owns its data and lends it through a guard: exclusion, moves of guards and
 * of the mutex, and poisoning. A guard dropped during a panic that began under the lock marks the
 * mutex, and later locks answer Err with a usable guard inside. Two helpers serve many of the
 * tests, one to poison a mutex by a simulated panic and one to try the lock from a fresh thread.
 * The error texts, result conversions and panic messages come last.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "nusk/sync/mutex.hpp"
#include "nusk/thread/thread.hpp"
#include "panic_regex.hpp"
#include "sync_test_support.hpp"

using namespace vesh::literals;
using nusk::sync::LockResult;
using nusk::sync::Mutex;
using nusk::sync::MutexGuard;
using nusk::sync::PoisonError;
using nusk::sync::TryLockError;
using sync_test::render;
using sync_test::SimulatedPanic;

namespace {

// Drops a freshly taken guard while a simulated panic is under way, which leaves the mutex
// unlocked but poisoned. The unwrap() requires a mutex that is not poisoned yet.
template <class T>
void poison(const Mutex<T>& m) {
  sync_test::drop_while_panicking(m.lock().unwrap());
}

// Tells whether a new thread gets Ok from try_lock(). The guard is a temporary and the thread is
// joined at once, so the lock is not kept. A poisoned mutex gives false as well, since try_lock()
// then answers Err.
template <class T>
bool try_lock_elsewhere(const Mutex<T>& m) {
  bool taken = false;
  std::thread([&] { taken = m.try_lock().is_ok(); }).join();
  return taken;
}

}  // namespace

TEST(Mutex, GuardGivesTheDataAndUnlocksWhenDropped) {
  Mutex<std::string> m(std::string("a"));
  {
    auto guard = m.lock().unwrap();
    guard->append("b");
    *guard += "c";
    EXPECT_FALSE(try_lock_elsewhere(m));
  }
  EXPECT_TRUE(try_lock_elsewhere(m));
  EXPECT_EQ(*m.lock().unwrap(), "abc");
}

TEST(Mutex, MovedGuardsReleaseExactlyTheirOwnLock) {
  Mutex<int> a(1), b(2);
  {
    auto ga = a.lock().unwrap();
    MutexGuard<int> moved = std::move(ga);  // `ga` holds nothing now
    *moved = 10;
    auto gb = b.lock().unwrap();
    moved = std::move(gb);  // releases `a`, holds `b`
    EXPECT_TRUE(try_lock_elsewhere(a));
    EXPECT_FALSE(try_lock_elsewhere(b));
    EXPECT_EQ(*moved, 2);
  }
  // gb and moved both end at the brace, but gb was emptied by the move, so b is released once.
  EXPECT_TRUE(try_lock_elsewhere(b));
  EXPECT_EQ(*a.lock().unwrap(), 10);
}

TEST(Mutex, ThreadsIncrementUnderTheLock) {
  Mutex<unsigned long> m(0);
  constexpr int kThreads = 4, kRounds = 10000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      // The guard is a temporary, so each round locks and unlocks once. The sum is a plain integer
      // and reaches 4 * 10000 = 40000 only if no two additions overlap.
      for (int i = 0; i < kRounds; ++i) *m.lock().unwrap() += 1;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::move(m).into_inner().unwrap(), kThreads * kRounds);
}

TEST(Mutex, TryLockWouldBlockWhileHeldAnywhere) {
  Mutex<int> m(0);
  auto guard = m.lock().unwrap();
  // The holder itself gets WouldBlock too: a normal mutex never grants a
  // second hold.
  auto same_thread = m.try_lock();
  ASSERT_TRUE(same_thread.is_err());
  EXPECT_TRUE(same_thread.unwrap_err().is_would_block());
  EXPECT_FALSE(same_thread.unwrap_err().is_poisoned());
  EXPECT_FALSE(try_lock_elsewhere(m));
}

TEST(Mutex, MovedMutexKeepsDataAndPoison) {
  Mutex<int> a(7);
  poison(a);
  Mutex<int> b(std::move(a));
  EXPECT_TRUE(b.is_poisoned());
  // The poison moved along with the data, so lock() answers Err, and the guard inside that error
  // still reaches the 7.
  EXPECT_EQ(*std::move(b.lock()).unwrap_err().into_inner(), 7);
}

TEST(Mutex, GetMutAndInPlace) {
  struct Pinned {
    int v;
    explicit Pinned(int x) : v(x) {}
    Pinned(Pinned&&) = delete;
  };
  // Pinned can be neither moved nor copied, so it has to be built inside the mutex from the
  // argument 3.
  Mutex<Pinned> m(std::in_place, 3);
  m.get_mut().unwrap()->v = 4;
  EXPECT_EQ(m.lock().unwrap()->v, 4);
}

TEST(MutexPoison, GuardDroppedWhilePanickingPoisons) {
  Mutex<int> m(5);
  EXPECT_FALSE(m.is_poisoned());
  poison(m);
  EXPECT_TRUE(m.is_poisoned());

  // Every later lock answers Err, with the lock held and the data there.
  LockResult<MutexGuard<int>> r = m.lock();
  ASSERT_TRUE(r.is_err());
  MutexGuard<int> guard = std::move(r).unwrap_err().into_inner();
  EXPECT_EQ(*guard, 5);
  EXPECT_FALSE(try_lock_elsewhere(m));
  *guard = 6;
  { MutexGuard<int> dropped = std::move(guard); }

  auto t = m.try_lock();
  ASSERT_TRUE(t.is_err());
  EXPECT_TRUE(t.unwrap_err().is_poisoned());
  // The guard has to be dug out in two steps, first the poison error and then the guard in it. The
  // 6 was written through the guard recovered above.
  EXPECT_EQ(*std::move(t).unwrap_err().into_poisoned().unwrap().into_inner(), 6);

  // Nothing clears the flag.
  EXPECT_TRUE(m.is_poisoned());
  EXPECT_TRUE(m.get_mut().is_err());
  // Even giving up the mutex reports the poison, with the value handed over inside the error.
  EXPECT_EQ(std::move(m).into_inner().unwrap_err().into_inner(), 6);
}

TEST(MutexPoison, OnlyAPanicThatBeganUnderTheLockPoisons) {
  Mutex<int> m(0);
  {
    // Declared before the guard, so the guard is destroyed first, while the panic still lasts. A
    // drop during a panic poisons only if the panic wasn't there when the lock was taken.
    SimulatedPanic panic;  // already panicking when locking: a destructor's cleanup
    ASSERT_TRUE(nusk::thread::panicking());
    auto guard = m.lock().unwrap();
  }
  EXPECT_FALSE(m.is_poisoned());
  { auto guard = m.lock().unwrap(); }  // no panic at all
  EXPECT_FALSE(m.is_poisoned());
  EXPECT_FALSE(nusk::thread::panicking());
}

TEST(MutexPoison, PanickingThreadDoesNotPoisonForOthers) {
  // The flag follows the holder's own panic state, not other threads'.
  Mutex<int> m(0);
  SimulatedPanic panic;
  std::thread([&] { auto guard = m.lock().unwrap(); }).join();
  EXPECT_FALSE(m.is_poisoned());
}

TEST(MutexDebug, ShowsDataOrLocked) {
  Mutex<int> m(42);
  EXPECT_EQ(render("{:?}"_f, m), "Mutex { data: 42 }");
  EXPECT_EQ(render("{:#?}"_f, m), "Mutex {\n    data: 42,\n}");
  {
    auto guard = m.lock().unwrap();
    // Held by this very thread: formatting must neither block nor relock.
    EXPECT_EQ(render("{:?}"_f, m), "Mutex { data: <locked> }");
    // A guard prints as the value it guards, in both forms.
    EXPECT_EQ(render("{:?} {}"_f, guard, guard), "42 42");
  }
  poison(m);
  EXPECT_EQ(render("{:?}"_f, m), "Mutex { data: 42 }");
  // Formatting a poisoned mutex leaves it unlocked.
  EXPECT_TRUE(std::move(m.try_lock()).unwrap_err().is_poisoned());
}

TEST(PoisonErrorText, DebugIsQuotedAndDisplayPads) {
  Mutex<int> m(0);
  poison(m);
  auto r = m.lock();
  // e refers into r, so r has to stay alive while the texts are rendered.
  const PoisonError<MutexGuard<int>>& e = r.unwrap_err();
  // The quotation marks are part of the debug text itself.
  EXPECT_EQ(render("{:?}"_f, e), "\"PoisonError { inner: .. }\"");
  EXPECT_EQ(render("{}"_f, e), "poisoned lock: another task failed inside");
  // The text has 41 characters, so a width of 45 puts four spaces in front.
  EXPECT_EQ(render("{:>45}|"_f, e), "    poisoned lock: another task failed inside|");
}

TEST(PoisonErrorText, TryLockError) {
  struct Case {
    TryLockError<int> error;
    const char* debug;
    const char* display;
  };
  const Case cases[] = {
      {TryLockError<int>(nusk::sync::WouldBlock{}), "WouldBlock", "try_lock failed because the operation would block"},
      {TryLockError<int>(PoisonError<int>(1)), "Poisoned(..)", "poisoned lock: another task failed inside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.debug);
    EXPECT_EQ(render("{:?}"_f, c.error), c.debug);
    EXPECT_EQ(render("{}"_f, c.error), c.display);
  }
}

TEST(PoisonMapResult, KeepsPoisonedOrNot) {
  auto twice = [](int v) { return 2 * v; };
  LockResult<int> ok = vesh::Ok(3);
  LockResult<int> poisoned = vesh::Err(PoisonError<int>(4));
  // The function is applied to the value on either side: Ok(3) becomes Ok(6), and the poisoned 4
  // becomes 8 but stays an Err.
  auto a = nusk::sys_common::poison::map_result(std::move(ok), twice);
  auto b = nusk::sys_common::poison::map_result(std::move(poisoned), twice);
  static_assert(std::is_same_v<decltype(a), LockResult<int>>);
  EXPECT_EQ(a.unwrap(), 6);
  ASSERT_TRUE(b.is_err());
  EXPECT_EQ(std::move(b).unwrap_err().into_inner(), 8);
}

TEST(LockResultForms, ReadsAsAResult) {
  LockResult<int> ok = vesh::Ok(5);
  LockResult<int> poisoned = vesh::Err(PoisonError<int>(6));
  EXPECT_EQ(render("{:?}"_f, ok), "Ok(5)");
  EXPECT_EQ(render("{:?}"_f, poisoned), "Err(\"PoisonError { inner: .. }\")");

  // Converting to the plain result type keeps the side and the value.
  vesh::Result<int, PoisonError<int>> plain_ok = LockResult<int>(vesh::Ok(7));
  vesh::Result<int, PoisonError<int>> plain_err = LockResult<int>(vesh::Err(PoisonError<int>(8)));
  EXPECT_EQ(plain_ok.unwrap(), 7);
  EXPECT_EQ(std::move(plain_err).unwrap_err().into_inner(), 8);

  // ok() and err() consume the result, hence the moves; asking for the side that isn't there gives
  // None.
  EXPECT_EQ(std::move(ok).ok().unwrap(), 5);
  EXPECT_TRUE(LockResult<int>(vesh::Ok(1)).err().is_none());
  EXPECT_TRUE(LockResult<int>(vesh::Err(PoisonError<int>(1))).ok().is_none());
  EXPECT_EQ(std::move(poisoned).err().unwrap().into_inner(), 6);
}

TEST(MutexDeathTest, UnwrapOfAPoisonedLockNamesThePoisonError) {
  // A death test runs its statement in a child process, so the panic ends only that child. The
  // whole setup therefore sits inside the statement.
  EXPECT_DEATH(
      {
        Mutex<int> m(0);
        poison(m);
        (void)m.lock().unwrap();
      },
      test_support::panic_regex("called `Result::unwrap()` on an `Err` value: \"PoisonError { inner: .. }\""));
  // expect() puts the caller's own words in place of the standard sentence, followed by the same
  // error text.
  EXPECT_DEATH(
      {
        Mutex<int> m(0);
        poison(m);
        (void)m.lock().expect("counter lock");
      },
      test_support::panic_regex("counter lock: \"PoisonError { inner: .. }\""));
  EXPECT_DEATH((void)LockResult<int>(vesh::Ok(1)).unwrap_err(),
               test_support::panic_regex("called `Result::unwrap_err()` on an `Ok` value"));
}

/*
 * Checks that a cell filled at most once, and a lazy value built on first use, hold one value at
 * one address, even when threads race. Run counters show how often initialisers execute, and
 * comparing addresses shows that callers share the stored object. A type that counts its live
 * instances covers destruction of values, rejected values and unused initialisers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "nusk/lazy/sync_lazy.hpp"
#include "nusk/lazy/sync_once_cell.hpp"
#include "panic_regex.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/fmt/num.hpp"

using nusk::lazy::SyncLazy;
using nusk::lazy::SyncOnceCell;

namespace {

struct Tracked {
  static inline std::atomic<int> live{0};
  int value;
  explicit Tracked(int v) : value(v) { ++live; }
  // A moved-from object is still destroyed later, so the move must count up as well to keep live
  // balanced.
  Tracked(Tracked&& o) noexcept : value(o.value) { ++live; }
  ~Tracked() { --live; }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.write_str("Tracked"); }
};

// constinit rejects run-time initialisation at compile time, so the cell is usable even from
// constructors of other statics.
constinit SyncOnceCell<std::string> STATIC_CELL;
std::atomic<int> lazy_runs{0};
// Yields 100 on the first run and would yield 200 on a second, so the result itself reveals a
// repeat.
constinit SyncLazy<int> STATIC_LAZY([] { return ++lazy_runs * 100; });

}  // namespace

TEST(SyncOnceCell, EmptyUntilInitialisedThenAlwaysTheSameValue) {
  EXPECT_TRUE(STATIC_CELL.get().is_none());
  const std::string& a = STATIC_CELL.get_or_init([] { return std::string("first"); });
  const std::string& b = STATIC_CELL.get_or_init([] { return std::string("second"); });
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(&*STATIC_CELL.get(), &a);
  EXPECT_EQ(a, "first");
}

TEST(SyncOnceCell, RacingInitialisersRunOnce) {
  SyncOnceCell<int> cell;
  std::atomic<int> runs{0};
  std::vector<std::thread> threads;
  // Sized up front so that each thread writes its own element without a lock or a reallocation.
  std::vector<const int*> seen(8);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      seen[i] = &cell.get_or_init([&] {
        ++runs;
        return i;
      });
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(runs, 1);
  // Any thread may win, so the test compares addresses and not a particular number.
  for (const int* p : seen) EXPECT_EQ(p, seen[0]);
}

TEST(SyncOnceCell, SetOnlyIntoAnEmptyCell) {
  Tracked::live = 0;
  {
    SyncOnceCell<Tracked> cell;
    EXPECT_TRUE(cell.set(Tracked(1)).is_ok());
    {
      // The refused value comes back inside the error; this scope destroys it before the live
      // count below.
      auto again = cell.set(Tracked(2));
      ASSERT_TRUE(again.is_err());
      EXPECT_EQ(std::move(again).unwrap_err().value, 2);
    }
    EXPECT_EQ(cell.get()->value, 1);
    cell.get_mut()->value = 3;
    EXPECT_EQ(cell.get()->value, 3);
    EXPECT_EQ(Tracked::live, 1);
  }
  EXPECT_EQ(Tracked::live, 0);  // the cell's value goes with the cell
  { SyncOnceCell<Tracked> never_set; }
  // An empty cell must not run the destructor on its unused storage, which would take live to -1.
  EXPECT_EQ(Tracked::live, 0);
}

TEST(SyncOnceCell, FailedInitialiserLeavesItEmptyForTheNextTry) {
  SyncOnceCell<int> cell;
  auto failed = cell.get_or_try_init([]() -> vesh::Result<int, int> { return vesh::Err(7); });
  ASSERT_TRUE(failed.is_err());
  EXPECT_EQ(std::move(failed).unwrap_err(), 7);
  // The error went to the caller and was not stored, so the next initialiser may run.
  EXPECT_TRUE(cell.get().is_none());
  auto ok = cell.get_or_try_init([]() -> vesh::Result<int, int> { return vesh::Ok(8); });
  ASSERT_TRUE(ok.is_ok());
  EXPECT_EQ(*std::move(ok).unwrap(), 8);
  EXPECT_EQ(*cell.get(), 8);
}

TEST(SyncOnceCell, PinnedInitialisationRunsAtTheFinalAddress) {
  SyncOnceCell<int> cell;
  const int* seen_at = nullptr;
  int pin_runs = 0;
  const int& v = cell.get_or_init_pin([] { return 4; },
                                      [&](int& placed) {
                                        seen_at = &placed;
                                        ++pin_runs;
                                      });
  // On a filled cell neither closure runs: the value stays 4 and pin_runs stays 1.
  cell.get_or_init_pin([] { return 5; }, [&](int&) { ++pin_runs; });
  EXPECT_EQ(seen_at, &v);
  EXPECT_EQ(pin_runs, 1);
  EXPECT_EQ(v, 4);
}

TEST(SyncLazy, ComputedOnceOnFirstUse) {
  EXPECT_EQ(lazy_runs, 0);
  std::vector<std::thread> threads;
  std::atomic<int> sum{0};
  for (int i = 0; i < 4; ++i) threads.emplace_back([&] { sum += *STATIC_LAZY; });
  for (auto& t : threads) t.join();
  EXPECT_EQ(lazy_runs, 1);
  // Four threads each add 100.
  EXPECT_EQ(sum, 400);
  EXPECT_EQ(&*STATIC_LAZY, &STATIC_LAZY.force());

}

TEST(SyncLazy, OneMadeAtRunTimeDestroysItsValueAndInitialiser) {
  Tracked::live = 0;
  {
    SyncLazy with_state([state = Tracked(6)] { return Tracked(state.value); });
    EXPECT_EQ(with_state->value, 6);
    // One is the computed value, the other the state captured by the initialiser, which is kept
    // after it has run.
    EXPECT_EQ(Tracked::live, 2);
  }
  EXPECT_EQ(Tracked::live, 0);
  {
    SyncLazy never_forced([state = Tracked(7)] { return Tracked(state.value); });
  }
  // Without a forced value, only the captured state has to be destroyed.
  EXPECT_EQ(Tracked::live, 0);
}

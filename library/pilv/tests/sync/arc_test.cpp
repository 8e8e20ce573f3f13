/*
 * Checks the reference counting of Arc and Weak handles by reading their strong and weak counts
 * and by counting live Tracked values. The ArcTest fixture zeroes that shared counter before each
 * test and expects zero afterwards, so a value leaked or destroyed twice fails the test that
 * caused it. One test works the counts from four threads. The last one sets a strong count by hand
 * and expects the next strong handle to end a child process with SIGILL.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

#include "pilv/sync/arc.hpp"
#include "vesh/fmt/formatter.hpp"

using pilv::Arc;
using pilv::Weak;
using vesh::usize;

namespace {

// Counts live values, so a test sees exactly when the value goes.
struct Tracked {
  static inline std::atomic<int> live{0};
  int value;
  explicit Tracked(int v) : value(v) { ++live; }
  // The moved-from object is still destroyed later, so a move has to add one for live to balance.
  Tracked(Tracked&& o) noexcept : value(o.value) { ++live; }
  ~Tracked() { --live; }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.write_str("Tracked"); }
};

class ArcTest : public ::testing::Test {
 protected:
  void SetUp() override { Tracked::live = 0; }
  void TearDown() override { EXPECT_EQ(Tracked::live, 0); }
};

}  // namespace

TEST_F(ArcTest, CountsFollowClonesAndDowngrades) {
  auto a = pilv::make_arc<Tracked>(7);
  EXPECT_EQ(Arc<Tracked>::strong_count(a), 1u);
  EXPECT_EQ(Arc<Tracked>::weak_count(a), 0u);
  {
    Arc<Tracked> b = a.clone();
    Arc<Tracked> c = b;  // a copy is a clone too
    Weak<Tracked> w = Arc<Tracked>::downgrade(a);
    EXPECT_EQ(Arc<Tracked>::strong_count(a), 3u);
    EXPECT_EQ(Arc<Tracked>::weak_count(a), 1u);
    EXPECT_EQ(w.strong_count(), 3u);
    EXPECT_EQ(w.weak_count(), 1u);
    EXPECT_TRUE(Arc<Tracked>::ptr_eq(a, c));
    EXPECT_EQ(c->value, 7);
  }
  EXPECT_EQ(Arc<Tracked>::strong_count(a), 1u);
  EXPECT_EQ(Arc<Tracked>::weak_count(a), 0u);
  EXPECT_FALSE(Arc<Tracked>::ptr_eq(a, pilv::make_arc<Tracked>(7)));
}

TEST_F(ArcTest, WeakOutlivesTheValueButNoLongerUpgrades) {
  Weak<Tracked> w;
  {
    Arc<Tracked> a(Tracked(1));
    w = Arc<Tracked>::downgrade(a);
    vesh::Option<Arc<Tracked>> up = w.upgrade();
    ASSERT_TRUE(up.is_some());
    // The upgraded handle is a strong one itself, so a and up make 2.
    EXPECT_EQ(Arc<Tracked>::strong_count(*up), 2u);
  }
  EXPECT_EQ(Tracked::live, 0);  // the value went with the last strong handle
  EXPECT_TRUE(w.upgrade().is_none());
  EXPECT_EQ(w.strong_count(), 0u);
  EXPECT_EQ(w.weak_count(), 0u);
  EXPECT_TRUE(Weak<Tracked>().upgrade().is_none());
}

TEST_F(ArcTest, GetMutOnlyWhenNoOtherHandleSeesTheValue) {
  auto a = pilv::make_arc<Tracked>(1);
  ASSERT_TRUE(Arc<Tracked>::get_mut(a).is_some());
  Arc<Tracked>::get_mut(a)->value = 2;
  {
    Arc<Tracked> b = a;
    EXPECT_TRUE(Arc<Tracked>::get_mut(a).is_none());
  }
  {
    Weak<Tracked> w = Arc<Tracked>::downgrade(a);
    // A Weak alone blocks access too, since it could be upgraded while the reference is in use.
    EXPECT_TRUE(Arc<Tracked>::get_mut(a).is_none());
  }
  EXPECT_TRUE(Arc<Tracked>::get_mut(a).is_some());
  EXPECT_EQ(a->value, 2);
}

TEST_F(ArcTest, TryUnwrapGivesTheValueOnlyToTheLastHandle) {
  auto a = pilv::make_arc<Tracked>(5);
  Arc<Tracked> b = a;
  auto shared = Arc<Tracked>::try_unwrap(std::move(a));
  ASSERT_TRUE(shared.is_err());
  Arc<Tracked> back = std::move(shared).unwrap_err();
  EXPECT_TRUE(Arc<Tracked>::ptr_eq(back, b));
  EXPECT_EQ(Arc<Tracked>::strong_count(b), 2u);

  Weak<Tracked> w = Arc<Tracked>::downgrade(b);
  // Assigning drops back's share of the value 5, which leaves b as its only strong handle. The
  // Weak does not stop the unwrap.
  back = pilv::make_arc<Tracked>(0);
  auto alone = Arc<Tracked>::try_unwrap(std::move(b));
  ASSERT_TRUE(alone.is_ok());
  EXPECT_EQ(alone.unwrap().value, 5);
  EXPECT_TRUE(w.upgrade().is_none());
}

TEST_F(ArcTest, ClonesAndDropsOnManyThreadsLeaveOneCount) {
  auto a = pilv::make_arc<Tracked>(3);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&a] {
      for (int i = 0; i < 20'000; ++i) {
        Arc<Tracked> c = a.clone();
        Weak<Tracked> w = Arc<Tracked>::downgrade(c);
        EXPECT_TRUE(w.upgrade().is_some());
      }
    });
  }
  // The threads hold a by reference, so they must end before the counts are read and before a is
  // destroyed.
  for (auto& t : threads) t.join();
  EXPECT_EQ(Arc<Tracked>::strong_count(a), 1u);
  EXPECT_EQ(Arc<Tracked>::weak_count(a), 0u);
  EXPECT_EQ(Tracked::live, 1);
}

TEST_F(ArcTest, CountPastTheLargestSignedWordTraps) {
  // A real overflow takes 2^63 leaked handles; put the count there instead.
  // The handle is one pointer to the block, whose first word is the count.
  auto pin = [](Arc<int>& a, usize strong) {
    auto* inner = *reinterpret_cast<std::atomic<usize>**>(&a);
    inner[0].store(strong);
  };
  // The clone runs in a child process, so neither the signal nor the forced count reaches the
  // other tests. The forced count is one above the largest signed 64-bit value.
  EXPECT_EXIT(
      {
        Arc<int> a(1);
        pin(a, usize{1} << 63);
        Arc<int> b = a;
      },
      ::testing::KilledBySignal(SIGILL), "");
  // Upgrading a Weak also adds a strong handle, so the same limit is checked on that path.
  EXPECT_EXIT(
      {
        Arc<int> a(1);
        pin(a, usize{1} << 63);
        Weak<int> w = Arc<int>::downgrade(a);
        (void)w.upgrade();
      },
      ::testing::KilledBySignal(SIGILL), "");
}

// Locks holding the library's own heap types: they need nothrow-destructible
// values (default construction in particular asks for it), so a throwing
// destructor anywhere inside String or Vec kept these from compiling.
#include <gtest/gtest.h>

#include <thread>
#include <type_traits>
#include <vector>

#include "nusk/sync/mutex.hpp"
#include "nusk/sync/rwlock.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"

using nusk::sync::Mutex;
using nusk::sync::RwLock;

namespace {

struct Inventory {
  pilv::Vec<pilv::String> names;
  int count = 0;
};

}  // namespace

TEST(Mutex, HoldsAStringSharedByThreads) {
  Mutex<pilv::String> log;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&log] {
      for (int j = 0; j < 10; ++j) log.lock().unwrap()->push_str("ab");
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(log.lock().unwrap()->len(), 80u);
}

TEST(RwLock, HoldsAVec) {
  RwLock<pilv::Vec<int>> lock(pilv::Vec<int>{1, 2});
  lock.write().unwrap()->push(3);
  auto r = lock.read().unwrap();
  EXPECT_EQ(*r, (pilv::Vec<int>{1, 2, 3}));
}

TEST(Mutex, DefaultConstructsAStructHoldingAVec) {
  static_assert(std::is_default_constructible_v<Mutex<Inventory>>);
  static_assert(std::is_default_constructible_v<RwLock<Inventory>>);
  Mutex<Inventory> m;
  {
    auto g = m.lock().unwrap();
    g->names.push(pilv::String("hammer"));
    g->count = 1;
  }
  auto g = m.lock().unwrap();
  EXPECT_EQ(g->names.len(), 1u);
  EXPECT_EQ(g->names[0], "hammer");
}

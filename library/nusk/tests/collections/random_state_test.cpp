/*
 * Checks how the two hashers are keyed. DefaultHasher gives a fixed result that a reference
 * SipHash can reproduce, while separately made RandomStates differ, copies agree, and Debug output
 * hides the keys.
 */
#include "nusk/collections/hash/map/random_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "nusk/collections/hash/map/default_hasher.hpp"
#include "reference_siphash.hpp"
#include "render.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/hash/hash.hpp"

using namespace vesh::literals;
using nusk::collections::hash::map::DefaultHasher;
using nusk::collections::hash::map::RandomState;

namespace {

vesh::u64 hash_of(const RandomState& s, vesh::u64 value) { return vesh::hash::hash_one(s, value); }

}  // namespace

// Keys 0 and 0 make the hash a fixed function of the input: the same in
// every process, as the reference computes it here.
TEST(DefaultHasher, UsesTheZeroKeysInEveryProcess) {
  DefaultHasher h;
  vesh::hash::Hash<vesh::str>::hash("key", h);
  // A string is hashed as its bytes and a closing 0xff, so "key" makes four bytes of input.
  EXPECT_EQ(h.finish(), (reference::siphash<1, 3>("key\xff", 4, 0, 0)));
  EXPECT_EQ(test_support::render("{:?}"_f, DefaultHasher::new_()), "DefaultHasher(SipHasher13 { hasher: Hasher { length: 0, .. } })");
}

TEST(RandomState, StatesDifferOnOneThreadAndAcrossThreads) {
  RandomState a, b;
  EXPECT_NE(hash_of(a, 1), hash_of(b, 1));
  RandomState copy = a;
  EXPECT_EQ(hash_of(copy, 1), hash_of(a, 1));
  vesh::u64 elsewhere = 0;
  // The state is created inside the new thread, so its keys are drawn there. The join must come
  // before `elsewhere` is read, as it orders the thread's write before the comparisons.
  std::thread([&] { elsewhere = hash_of(RandomState(), 1); }).join();
  EXPECT_NE(elsewhere, hash_of(a, 1));
  EXPECT_NE(elsewhere, hash_of(b, 1));
}

TEST(RandomState, DebugNeverShowsTheKeys) {
  RandomState s;
  EXPECT_EQ(test_support::render("{:?}"_f, s), "RandomState { .. }");
  EXPECT_EQ(test_support::render("{:?}"_f, s.build_hasher()), "DefaultHasher(SipHasher13 { hasher: Hasher { length: 0, .. } })");
}

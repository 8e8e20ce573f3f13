// The C-library byte search gives the same answers as the library's own.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "nusk/sys/unix/memchr.hpp"
#include "vesh/slice/memchr.hpp"

using namespace vesh;

// Empty slices must give None. The fixed seed makes the random rounds repeatable.
TEST(UnixMemchr, AgreesWithFreestandingSearch) {
  EXPECT_EQ(nusk::sys::unix::memchr::memrchr('a', Slice<const u8>()), None);
  EXPECT_EQ(nusk::sys::unix::memchr::memchr('a', Slice<const u8>()), None);
  std::mt19937 rng(9);
  std::vector<u8> buf(100);
  for (int round = 0; round < 2000; ++round) {
    usize len = rng() % buf.size();
    // Only eight letters are used, so 'a' turns up about once in eight bytes: rounds with several
    // matches, one or none all occur.
    for (usize i = 0; i < len; ++i) buf[i] = u8('a' + rng() % 8);
    Slice<const u8> s(buf.data(), len);
    ASSERT_EQ(nusk::sys::unix::memchr::memchr('a', s), slice::memchr::memchr('a', s));
    ASSERT_EQ(nusk::sys::unix::memchr::memrchr('a', s), slice::memchr::memrchr('a', s));
  }
}

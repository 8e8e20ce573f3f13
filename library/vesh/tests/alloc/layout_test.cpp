/*
 * Checks which size and alignment pairs make a Layout, what the typed helpers compute, and the
 * exact texts of layouts and allocation errors. The later tests take their expected layouts from
 * the unchecked constructor, so they compare against plain numbers. For the texts, a callback sets
 * the formatter's options before the value is written.
 */
#include <gtest/gtest.h>

#include "test_sink.hpp"
#include "vesh/alloc/alloc_error.hpp"
#include "vesh/alloc/layout.hpp"

using namespace vesh;
using alloc::Layout;
using alloc::LayoutErr;

namespace {

void alternate(fmt::Formatter& f) { f.set_flags(fmt::ALTERNATE); }
void plain(fmt::Formatter&) {}

}  // namespace

// The limit applies to the size rounded up to the alignment. With a 64-bit usize, 2^63 - 4096 is
// already a multiple of 4096 and fits, while one byte more rounds up to 2^63 and is refused.
TEST(Layout, FromSizeAlignAcceptsOnlyPowersOfTwoThatFit) {
  struct Case {
    usize size, align;
    bool ok;
  } cases[] = {
      {0, 1, true},
      {8, 16, true},
      {1, 3, false},
      {1, 0, false},
      {USIZE_MAX >> 1, 1, true},
      {USIZE_MAX >> 1, 2, false},  // rounding up to 2 passes isize::MAX
      {(USIZE_MAX >> 1) - 4095, 4096, true},
      {(USIZE_MAX >> 1) - 4094, 4096, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " / " << c.align);
    Result<Layout, LayoutErr> r = Layout::from_size_align(c.size, c.align);
    // A mismatch ends the test here, so unwrap is not reached on an error.
    ASSERT_EQ(r.is_ok(), c.ok);
    if (c.ok) {
      EXPECT_EQ(r.unwrap().size(), c.size);
      EXPECT_EQ(r.unwrap().align(), c.align);
    }
  }
}

TEST(Layout, TypedHelpers) {
  struct alignas(32) Wide {
    char c;
  };
  EXPECT_EQ(Layout::new_<Wide>(), Layout::from_size_align_unchecked(32, 32));
  EXPECT_EQ(Layout::array<u32>(10).unwrap(), Layout::from_size_align_unchecked(40, 4));
  // With a 64-bit usize, 2^62 - 1 elements of 8 bytes need 2^65 - 8 bytes, which overflows.
  EXPECT_TRUE(Layout::array<u64>(USIZE_MAX / 4).is_err());
  EXPECT_EQ(reinterpret_cast<usize>(Layout::new_<Wide>().dangling()), 32u);
}

TEST(Layout, Texts) {
  using test_support::format_with;
  Layout l = Layout::from_size_align_unchecked(8, 16);
  EXPECT_EQ(format_with<fmt::Debug>(l, plain), "Layout { size_: 8, align_: 16 }");
  EXPECT_EQ(format_with<fmt::Debug>(l, alternate), "Layout {\n    size_: 8,\n    align_: 16,\n}");
  EXPECT_EQ(format_with<fmt::Debug>(LayoutErr{}, plain), "LayoutErr { private: () }");
  EXPECT_EQ(format_with<fmt::Debug>(LayoutErr{}, alternate), "LayoutErr {\n    private: (),\n}");
  EXPECT_EQ(format_with<fmt::Display>(LayoutErr{}, plain), "invalid parameters to Layout::from_size_align");
  EXPECT_EQ(format_with<fmt::Display>(alloc::AllocError{}, plain), "memory allocation failed");
  EXPECT_EQ(format_with<fmt::Debug>(alloc::AllocError{}, plain), "AllocError");
  // Error messages go through padding.
  EXPECT_EQ(format_with<fmt::Display>(alloc::AllocError{}, [](fmt::Formatter& f) { f.set_width(usize{26}); }),
            "memory allocation failed  ");
}

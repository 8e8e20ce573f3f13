// vesh/str.hpp is enough for the text API, its checked conversions and
// their unwrap, whose panic formats the error: nothing else is included
// here on purpose.
#include <gtest/gtest.h>

#include "vesh/str.hpp"

TEST(StrHeaderAlone, FromUtf8Unwraps) {
  const vesh::u8 good[] = {'o', 'k'};
  EXPECT_EQ(vesh::str_::from_utf8(vesh::Slice<const vesh::u8>(good)).unwrap(), vesh::str("ok"));
  const vesh::u8 bad[] = {'a', 0xFF};
  EXPECT_DEATH((void)vesh::str_::from_utf8(vesh::Slice<const vesh::u8>(bad)).unwrap(),
               "called `Result::unwrap\\(\\)` on an `Err` value: Utf8Error \\{ valid_up_to: 1, error_len: Some\\(1\\) \\}");
}

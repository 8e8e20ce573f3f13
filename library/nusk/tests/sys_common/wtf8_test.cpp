/*
 * Checks a string type that extends UTF-8 with lone surrogates: how it encodes, prints and slices
 * them. The tests build buffers from plain text and single code points, then compare raw bytes or
 * rendered text. The slicing test also expects bad ranges to end the process.
 */
#include "nusk/sys_common/wtf8.hpp"

#include <gtest/gtest.h>

#include <string>

#include "panic_regex.hpp"
#include "render.hpp"

using namespace vesh::literals;
using nusk::sys_common::wtf8::Wtf8;
using nusk::sys_common::wtf8::Wtf8Buf;
using test_support::render;

namespace {

std::string bytes_of(const Wtf8Buf& b) {
  vesh::Slice<const vesh::u8> s = b.as_slice().as_bytes();
  return std::string(reinterpret_cast<const char*>(s.as_ptr()), s.len());
}

}  // namespace

TEST(Wtf8, PushCodePointUsesTheGeneralisedEncoding) {
  struct Case {
    vesh::u32 code_point;
    std::string encoded;
  };
  // The rows sit at the edges of the encoded lengths: 0x7F is the last one-byte value, 0x80 the
  // first of two bytes, 0x800 of three and 0x10000 of four. 0xD800 splits into the bits 1101,
  // 100000 and 000000, which gives ED A0 80.
  const Case cases[] = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xD800, "\xED\xA0\x80"},  // a lone surrogate, three bytes like its neighbours
      {0xDFFF, "\xED\xBF\xBF"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_point);
    Wtf8Buf b;
    b.push_code_point_unchecked(c.code_point);
    EXPECT_EQ(bytes_of(b), c.encoded);
  }
}

TEST(Wtf8, DisplayReplacesSurrogatesAndPadsOnlyPlainText) {
  Wtf8Buf b = Wtf8Buf::from_str("a");
  b.push_code_point_unchecked(0xD800);
  b.push_str("b");
  // The literal is split before the b, a hex digit that would otherwise be read as part of the
  // escape.
  EXPECT_EQ(render("{}"_f, b), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(render("[{:>6}]"_f, b), "[a\xEF\xBF\xBD" "b]");
  EXPECT_EQ(render("[{:>4}]"_f, Wtf8Buf::from_str("ab")), "[  ab]");
  // A real character starting with 0xED below the surrogates stays.
  Wtf8Buf hangul;
  // Its second byte, 9E, is below A0, where the surrogates start.
  hangul.push_code_point_unchecked(0xD7A3);
  EXPECT_EQ(render("{}"_f, hangul), "\xED\x9E\xA3");
}

TEST(Wtf8, DebugShowsSurrogatesAsEscapes) {
  Wtf8Buf b = Wtf8Buf::from_str("x\n");
  b.push_code_point_unchecked(0xDC01);
  b.push_code_point_unchecked(0xD800);
  b.push_str("\"");
  EXPECT_EQ(render("{:?}"_f, b), R"("x\n\u{dc01}\u{d800}\"")");
  EXPECT_EQ(render("{:?}"_f, Wtf8Buf()), R"("")");
}

TEST(Wtf8, SlicingChecksCodePointBoundaries) {
  Wtf8Buf b = Wtf8Buf::from_str("a");
  b.push_code_point_unchecked(0xD800);
  Wtf8 w = b.as_slice();
  // The a is byte 0 and the surrogate bytes 1 to 3, so 0, 1 and 4 are boundaries and 2 is not.
  EXPECT_EQ(w.slice(0, 1), Wtf8::from_str("a"));
  EXPECT_EQ(w.slice_from(1).len(), 3u);
  EXPECT_TRUE(w.slice(4, 4).is_empty());
  EXPECT_DEATH((void)w.slice(0, 2),
               test_support::panic_regex("index 0 and/or 2 in `a\xEF\xBF\xBD` do not lie on character boundary"));
  EXPECT_DEATH((void)w.slice(0, 9), "do not lie on character boundary");
  // Index 2 is off a boundary too, but the order of the bounds is checked first.
  EXPECT_DEATH((void)w.slice(2, 1), test_support::panic_regex("assertion failed: begin <= end"));
}

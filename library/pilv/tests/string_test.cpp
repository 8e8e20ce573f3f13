#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pilv/fmt/format.hpp"
#include "pilv/string.hpp"
#include "test_sink.hpp"
#include "vesh/fmt/num.hpp"

using namespace vesh;
using pilv::String;

TEST(String, GrowsLikeAByteVector) {
  String s;
  std::vector<usize> caps{s.capacity()};
  for (int i = 0; i < 17; ++i) {
    s.push(U'a');
    if (s.capacity() != caps.back()) caps.push_back(s.capacity());
  }
  EXPECT_EQ(caps, (std::vector<usize>{0, 8, 16, 32}));
  String t("hello");
  EXPECT_EQ(t.capacity(), 5u);
  t.push_str(", world");
  EXPECT_EQ(t.capacity(), 12u);  // the requirement beats doubling
  String u = String::with_capacity(3);
  EXPECT_EQ(u.capacity(), 3u);
  EXPECT_TRUE(u.is_empty());
}

TEST(String, PushEncodesUtf8) {
  struct Case {
    char32_t c;
    const char* bytes;
  } cases[] = {{U'A', "A"}, {U'\u00e9', "\xc3\xa9"}, {U'\u20ac', "\xe2\x82\xac"}, {U'\U0001F600', "\xf0\x9f\x98\x80"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    String s("x");
    s.push(c.c);
    EXPECT_EQ(s.len(), 1 + std::strlen(c.bytes));
    EXPECT_EQ(s, str(std::string("x").append(c.bytes).c_str()));
    String t;
    ASSERT_TRUE(fmt::WriteRef(t).write_char(c.c).is_ok());
    EXPECT_EQ(t, str(c.bytes));
  }
}

TEST(String, ViewsCopiesAndComparison) {
  String s("gr\xc3\xbc\xc3\x9f");
  str view = s;
  EXPECT_EQ(view.len(), 6u);
  EXPECT_EQ(s.as_bytes().len(), 6u);
  EXPECT_EQ(s.as_bytes()[2], 0xc3);
  String copy = s.clone();
  EXPECT_EQ(copy, s);
  copy.push(U'!');
  EXPECT_FALSE(copy == s);
  s.clone_from(copy);
  EXPECT_EQ(s, "gr\xc3\xbc\xc3\x9f!");
  s.clear();
  EXPECT_EQ(s, "");
  EXPECT_EQ(s.capacity(), 12u);  // clearing keeps the block
  pilv::Vec<u8> bytes = std::move(copy).into_bytes();
  EXPECT_EQ(bytes.len(), 7u);
  EXPECT_TRUE(String::from("").is_empty());
}

TEST(String, DisplaysAndDebugsAsItsText) {
  using test_support::format_with;
  String s("a\"b\n");
  EXPECT_EQ(format_with<fmt::Display>(s, [](fmt::Formatter& f) { f.set_width(usize{6}); }), "a\"b\n  ");
  EXPECT_EQ(format_with<fmt::Debug>(s, [](fmt::Formatter&) {}), "\"a\\\"b\\n\"");
}

namespace {

fmt::Result failing(const void*, fmt::Formatter&) { return Err(fmt::Error{}); }

struct Fails {
  fmt::Result display(fmt::Formatter&) const { return Err(fmt::Error{}); }
};

}  // namespace

TEST(Format, CapacityEstimate) {
  int n = 7;
  const fmt::ArgumentV1 one[] = {fmt::argument<fmt::Display>(n)};
  struct Case {
    std::vector<str> pieces;
    bool with_arg;
    const char* text;
    usize capacity;
  } cases[] = {
      {{"just text"}, false, "just text", 9},
      {{}, false, "", 0},
      {{"", " apples"}, true, "7 apples", 8},  // little text after a leading argument: starts empty
      {{"", " apples and pears!"}, true, "7 apples and pears!", 36},
      {{"n = "}, true, "n = 7", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Slice<const str> pieces(c.pieces.data(), c.pieces.size());
    Slice<const fmt::ArgumentV1> args = c.with_arg ? Slice<const fmt::ArgumentV1>(one) : Slice<const fmt::ArgumentV1>();
    String s = pilv::fmt::format(fmt::Arguments(pieces, args));
    EXPECT_EQ(s, str(c.text));
    EXPECT_EQ(s.capacity(), c.capacity);
  }
}

TEST(FormatDeathTest, FailingFormatterPanics) {
  int n = 0;
  const str pieces[] = {"x"};
  const fmt::ArgumentV1 args[] = {fmt::ArgumentV1::new_(&n, &failing)};
  EXPECT_DEATH(pilv::fmt::format(fmt::Arguments(pieces, args)),
               "panicked at 'a formatting trait implementation returned an error: Error'");
  EXPECT_DEATH(pilv::fmt::format(fmt::Arguments({}, args)), "index out of bounds: the len is 0 but the index is 0");
  using namespace vesh::literals;
  EXPECT_DEATH(pilv::fmt::format("x{}"_f, Fails{}),
               "panicked at 'a formatting trait implementation returned an error: Error'");
}

// A compile-time string is formatted in the caller; it must size and fill
// the string as the request of the same string does.
TEST(Format, CompiledStringAsItsRequest) {
  using namespace vesh::literals;
  auto same = [](const String& compiled, const String& request) {
    EXPECT_EQ(compiled.as_str(), request.as_str());
    EXPECT_EQ(compiled.capacity(), request.capacity());
  };
  same(pilv::fmt::format("plain text"_f), pilv::fmt::format(fmt::format_args("plain text"_f)));
  same(pilv::fmt::format("{} apples"_f, 7), pilv::fmt::format(fmt::format_args("{} apples"_f, 7)));
  same(pilv::fmt::format("{} is {:>6}"_f, "x", -5), pilv::fmt::format(fmt::format_args("{} is {:>6}"_f, "x", -5)));
  same(pilv::fmt::format("n = {:#x}, and text after it"_f, 255),
       pilv::fmt::format(fmt::format_args("n = {:#x}, and text after it"_f, 255)));
}

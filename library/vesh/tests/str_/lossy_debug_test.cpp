/*
 * Checks how Utf8Lossy debug-prints raw bytes, valid UTF-8 or not, as one quoted string.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_sink.hpp"
#include "vesh/str.hpp"
#include "vesh/str_/lossy.hpp"

using namespace vesh;

TEST(Utf8LossyDebug, EscapesTextAndShowsBrokenBytes) {
  struct Case {
    std::string bytes;
    const char* expected;
  };
  // The literal is split after \xFF because b would otherwise be read as another hex digit. CC 81
  // decodes to U+0301, a combining mark, which is escaped although it is valid.
  const Case cases[] = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"a\xFF" "b", "\"a\\xffb\""},
      {"tab\there\n", "\"tab\\there\\n\""},
      {"\xE2\x82", "\"\\xe2\\x82\""},
      {"\xF0\x9F\x98\x80 ok \xC3", "\"\xF0\x9F\x98\x80 ok \\xc3\""},
      {"\xCC\x81", "\"\\u{301}\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    auto lossy = str_::lossy::Utf8Lossy::from_bytes(
        Slice<const u8>(reinterpret_cast<const u8*>(c.bytes.data()), c.bytes.size()));
    EXPECT_EQ(test_support::format_with<fmt::Debug>(lossy, [](fmt::Formatter&) {}), c.expected);
  }
}

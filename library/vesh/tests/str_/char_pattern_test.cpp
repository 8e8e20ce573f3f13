// A plain char is a search pattern only when it is ASCII: a byte of 0x80 or
// above is no character by itself, so a char variable holding one panics at
// the call, rather than searching for something else.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panic_regex.hpp"
#include "vesh/str.hpp"

using vesh::str;

TEST(CharPattern, AsciiCharsSearchAsTheirCharacter) {
  const str s = "a-b-c";
  char dash = '-';
  const char colon = ':';
  EXPECT_EQ(s.find('-'), vesh::Some(vesh::usize{1}));
  EXPECT_EQ(s.rfind(dash), vesh::Some(vesh::usize{3}));
  EXPECT_FALSE(s.contains(colon));
  EXPECT_TRUE(s.starts_with('a') && s.ends_with('c'));
  EXPECT_EQ(s.strip_prefix('a'), vesh::Some(str("-b-c")));
  EXPECT_EQ(s.split_once(dash)->second, str("b-c"));
  std::string parts;
  for (str part : s.splitn(2, dash)) parts += std::string(part.data(), part.len()) + "|";
  EXPECT_EQ(parts, "a|b-c|");
}

TEST(CharPattern, ANonAsciiCharVariablePanicsAtTheCall) {
  const str s = "caf\xc3\xa9";
  char byte = '\xe9';
  const int line = __LINE__ + 1;
  auto search = [&] { return s.find(byte); };
  EXPECT_DEATH((void)search(), test_support::panic_regex("char pattern '\\xe9' is not ASCII: search for a character "
                                                         "as a char32_t (U'\\u{...}'), for text as a str") +
                                   ".*char_pattern_test\\.cpp:" + std::to_string(line) + ":");
  char lead = '\xc3';
  EXPECT_DEATH((void)s.split(lead), "char pattern '\\\\xc3' is not ASCII");
  // The character itself is found as a char32_t.
  EXPECT_EQ(s.find(U'\u00e9'), vesh::Some(vesh::usize{3}));
}

// A char32_t that is no character (a surrogate, or above U+10FFFF) occurs
// in no text. Encoded raw, 0x1040000 would look like U+40000, and encoded
// as U+FFFD, like U+FFFD: both stand in the haystack and neither matches.
TEST(CharPattern, AValueThatIsNoCharacterMatchesNothing) {
  const str s = "\xef\xbf\xbd\xf1\x80\x80\x80-\xef\xbf\xbd";  // U+FFFD U+40000 '-' U+FFFD
  for (vesh::u32 value : {0xD800u, 0xDFFFu, 0x110000u, 0x1040000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(value);
    const char32_t c = char32_t(value);
    EXPECT_EQ(s.find(c), vesh::None);
    EXPECT_EQ(s.rfind(c), vesh::None);
    EXPECT_FALSE(s.contains(c) || s.starts_with(c) || s.ends_with(c));
    EXPECT_EQ(s.strip_prefix(c), vesh::None);
    EXPECT_EQ(s.strip_suffix(c), vesh::None);
    std::vector<str> pieces, back_pieces, found;
    for (str part : s.split(c)) pieces.push_back(part);
    for (str part : s.rsplit(c)) back_pieces.push_back(part);
    for (str m : s.matches(c)) found.push_back(m);
    EXPECT_EQ(pieces, std::vector<str>{s});
    EXPECT_EQ(back_pieces, std::vector<str>{s});
    EXPECT_TRUE(found.empty());
  }
  // The characters themselves are found.
  EXPECT_EQ(s.find(U'\U00040000'), vesh::Some(vesh::usize{3}));
  EXPECT_EQ(s.rfind(U'\uFFFD'), vesh::Some(vesh::usize{8}));
}

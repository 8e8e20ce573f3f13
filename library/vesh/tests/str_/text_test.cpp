// Slicing, character iteration, UTF-16, conversion from integers, trimming
// and the search-based operations of str.

#include <gtest/gtest.h>

#include <compare>
#include <string>
#include <vector>

#include "test_sink.hpp"
#include "vesh/char_/convert.hpp"
#include "vesh/char_/decode.hpp"
#include "vesh/str.hpp"

using namespace vesh;

namespace {

// A literal message as a POSIX extended regular expression.
std::string literal(const std::string& text) {
  // Matching happens byte by byte, so the UTF-8 bytes of 'é' are not in the escape set and pass
  // through unchanged. A message such as `[...]` becomes `\[\.\.\.\]`, since unescaped brackets
  // and dots would match other text.
  std::string out;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

// Takes the iterator by value and drains that copy through range-for. Each iterator passed in must
// name its element type as Item_.
template <class It>
std::vector<typename It::Item_> collect(It it) {
  std::vector<typename It::Item_> out;
  for (auto x : it) out.push_back(x);
  return out;
}
// Drains from the back until next_back() yields nothing, so the elements come out in reverse order
// of collect().
template <class It>
std::vector<typename It::Item_> collect_back(It it) {
  std::vector<typename It::Item_> out;
  while (auto x = it.next_back()) out.push_back(*x);
  return out;
}
// Copies each view's bytes into an owned string, which lets the split tables compare against plain
// string literals. Building from data() and len() needs no terminating zero, which a piece cut
// from the middle of a text would not have.
std::vector<std::string> strings(const std::vector<str>& v) {
  std::vector<std::string> out;
  for (str s : v) out.emplace_back(s.data(), s.len());
  return out;
}
using Strings = std::vector<std::string>;

}  // namespace

// 'é' takes bytes 1 and 2 of "héllo", so the text is 6 bytes long and offset 2 is the one position
// inside it that is not a character boundary.
TEST(Slicing, ChecksBoundsOrderAndBoundaries) {
  str s = "héllo";
  EXPECT_EQ(s.slice(0, 3), str("hé"));
  EXPECT_EQ(s.slice_from(3), str("llo"));
  EXPECT_EQ(s.slice_to(1), str("h"));
  // The length itself is a valid boundary, so an empty slice at the very end succeeds.
  EXPECT_EQ(s.slice(6, 6), str(""));
  // The inclusive end names the last byte of 'é', not the byte after it: 1..=2 covers the same
  // bytes as 1..3.
  EXPECT_EQ(s.slice_inclusive(1, 2), str("é"));
  EXPECT_EQ(s.split_at(3).first, str("hé"));
  struct Case {
    usize begin, end;
    bool ok;
  };
  // The failing ranges each break one rule: 2..3 begins inside 'é', 0..2 ends inside it, 4..3 is
  // reversed, 0..7 ends past the 6 bytes, and 7..7 is empty but still lies past the end.
  for (Case c : {Case{0, 6, true}, Case{1, 3, true}, Case{2, 3, false}, Case{0, 2, false}, Case{4, 3, false},
                 Case{0, 7, false}, Case{7, 7, false}}) {
    SCOPED_TRACE(testing::Message() << c.begin << ".." << c.end);
    // get() reports a bad range as None, where slice() panics on the same kind of input.
    EXPECT_EQ(s.get(c.begin, c.end).is_some(), c.ok);
  }
}

TEST(SlicingDeathTest, Messages) {
  str s = "héllo";
  EXPECT_DEATH(s.slice(0, 2), literal("byte index 2 is not a char boundary; it is inside 'é' (bytes 1..3) of `héllo`"));
  EXPECT_DEATH(s.slice_from(2), literal("byte index 2 is not a char boundary; it is inside 'é' (bytes 1..3) of `héllo`"));
  // Offsets 3 and 1 are both in bounds and on boundaries, so the reversed order is the sole reason
  // for this panic.
  EXPECT_DEATH(s.slice(3, 1), literal("begin <= end (3 <= 1) when slicing `héllo`"));
  EXPECT_DEATH(s.slice(1, 9), literal("byte index 9 is out of bounds of `héllo`"));
  // Both offsets are out of bounds here and the message names the first one, 8. In the case above,
  // begin is fine and the end, 9, is named.
  EXPECT_DEATH(s.slice(8, 9), literal("byte index 8 is out of bounds of `héllo`"));
  // The exclusive form of an inclusive end is one higher, which for USIZE_MAX would wrap to 0.
  // That case therefore has a panic message of its own.
  EXPECT_DEATH(s.slice_inclusive(0, USIZE_MAX), literal("attempted to index str up to maximum usize"));
  // The shown text stops at 256 bytes.
  std::string long_text(300, 'a');
  str l(long_text.data(), long_text.size());
  EXPECT_DEATH(l.slice_to(400), literal("byte index 400 is out of bounds of `" + std::string(256, 'a') + "`[...]'"));
  // ... at a character boundary.
  std::string wide = std::string(255, 'a') + "é";
  // The text is 257 bytes long and 'é' occupies bytes 255 and 256. A cut at 256 would split it, so
  // the shown part falls back to the 255 letters.
  str w(wide.data(), wide.size());
  EXPECT_DEATH(w.slice_to(300), literal("out of bounds of `" + std::string(255, 'a') + "`[...]'"));
}

TEST(Validations, TruncateToCharBoundary) {
  using str_::validations::truncate_to_char_boundary;
  // The bool tells whether anything was cut off. Limits of 10 and 6 both cover the 6 bytes and
  // give false; a limit of 2 falls inside 'é' and backs up to 1, leaving "h".
  EXPECT_EQ(truncate_to_char_boundary("héllo", 10), std::make_pair(false, str("héllo")));
  EXPECT_EQ(truncate_to_char_boundary("héllo", 6), std::make_pair(false, str("héllo")));
  EXPECT_EQ(truncate_to_char_boundary("héllo", 2), std::make_pair(true, str("h")));
  EXPECT_EQ(truncate_to_char_boundary("héllo", 3), std::make_pair(true, str("hé")));
  EXPECT_EQ(truncate_to_char_boundary("héllo", 0), std::make_pair(true, str("")));
}

// The four characters take 1, 2, 3 and 4 bytes in UTF-8, so every encoded length is decoded in
// both directions, and they start at offsets 0, 1, 3 and 6.
TEST(Chars, ForwardsBackwardsAndMixed) {
  str s = "aé€😀";
  const std::vector<char32_t> fwd = {U'a', U'é', U'€', U'😀'};
  EXPECT_EQ(collect(s.chars()), fwd);
  EXPECT_EQ(collect(s.chars().rev()), std::vector<char32_t>(fwd.rbegin(), fwd.rend()));
  // Both ends consume one shared range. as_str() shows what is left between them, and once they
  // meet, next() and next_back() both return None.
  auto it = s.chars();
  EXPECT_EQ(it.next(), Some(U'a'));
  EXPECT_EQ(it.next_back(), Some(U'😀'));
  EXPECT_EQ(it.as_str(), str("é€"));
  EXPECT_EQ(it.next_back(), Some(U'€'));
  EXPECT_EQ(it.next(), Some(U'é'));
  EXPECT_EQ(it.next(), None);
  EXPECT_EQ(it.next_back(), None);
  EXPECT_EQ(s.chars().count(), 4u);
  using P = std::pair<usize, char32_t>;
  EXPECT_EQ(collect(s.char_indices()), (std::vector<P>{{0, U'a'}, {1, U'é'}, {3, U'€'}, {6, U'😀'}}));
  // Offsets count from the start of the text even when walking backwards, so the last character
  // still reports 6.
  EXPECT_EQ(collect_back(s.char_indices()), (std::vector<P>{{6, U'😀'}, {3, U'€'}, {1, U'é'}, {0, U'a'}}));
  EXPECT_EQ(collect(str("é").bytes()), (std::vector<u8>{0xC3, 0xA9}));
  EXPECT_EQ(collect_back(str("é").bytes()), (std::vector<u8>{0xA9, 0xC3}));
}

TEST(Utf16, DecodeAndEncode) {
  using R = Result<char32_t, char_::DecodeUtf16Error>;
  // The vector parameter owns the units for the whole call, which the slice needs because it only
  // views them while the loop runs.
  auto decode = [](std::vector<u16> units) {
    std::vector<R> out;
    for (auto r : char_::decode_utf16(Slice<const u16>(units.data(), units.size()))) out.push_back(r);
    return out;
  };
  auto bad = [](u16 code) { return R(Err(char_::DecodeUtf16Error(code))); };
  // A pair carries ten bits in each half: 0xD83D gives 0x3D and 0xDE00 gives 0x200, so 0x10000 +
  // (0x3D << 10) + 0x200 = 0x1F600.
  EXPECT_EQ(decode({0xD83D, 0xDE00}), (std::vector<R>{Ok(U'😀')}));
  // A unit that fails to complete a pair is not swallowed with the error. It is decoded afresh, as
  // 'A' here, or as the start of a new pair in the next case.
  EXPECT_EQ(decode({0xD83D, 0x0041}), (std::vector<R>{bad(0xD83D), Ok(U'A')}));
  EXPECT_EQ(decode({0xD83D, 0xD83D, 0xDE00}), (std::vector<R>{bad(0xD83D), Ok(U'😀')}));
  EXPECT_EQ(decode({0xDC00}), (std::vector<R>{bad(0xDC00)}));
  EXPECT_EQ(decode({0x0061, 0xD800}), (std::vector<R>{Ok(U'a'), bad(0xD800)}));
  EXPECT_EQ(decode({}), (std::vector<R>{}));

  auto e = char_::DecodeUtf16Error(0xD83D);
  EXPECT_EQ(test_support::format_with<fmt::Display>(e, [](fmt::Formatter&) {}), "unpaired surrogate found: d83d");
  // Display prints the code in lowercase hex without padding, hence three digits for 0xDC0. Debug
  // prints the same field in decimal, where 0xD83D is 55357.
  EXPECT_EQ(test_support::format_with<fmt::Display>(char_::DecodeUtf16Error(0xDC0), [](fmt::Formatter&) {}),
            "unpaired surrogate found: dc0");
  EXPECT_EQ(test_support::format_with<fmt::Debug>(e, [](fmt::Formatter&) {}), "DecodeUtf16Error { code: 55357 }");

  EXPECT_EQ(collect(str("a€😀").encode_utf16()), (std::vector<u16>{0x61, 0x20AC, 0xD83D, 0xDE00}));
  // The highest code point leaves 0xFFFFF after subtracting 0x10000, so both ten-bit halves are
  // 0x3FF and both surrogates reach the top of their ranges.
  EXPECT_EQ(collect(str("\U0010FFFF").encode_utf16()), (std::vector<u16>{0xDBFF, 0xDFFF}));
  // Any iterator of units decodes; encoding and decoding round-trip.
  std::vector<char32_t> back;
  for (auto r : char_::decode_utf16(str("a€😀\U0010FFFF").encode_utf16())) back.push_back(r.unwrap());
  EXPECT_EQ(back, collect(str("a€😀\U0010FFFF").chars()));
}

TEST(Convert, FromU32) {
  struct Case {
    u32 value;
    bool ok;
  };
  // The values sit on either side of each limit: the surrogate gap 0xD800 to 0xDFFF is refused, as
  // is everything tried above 0x10FFFF. The Option and Result forms must agree on each.
  for (Case c : {Case{0, true}, Case{0xD7FF, true}, Case{0xD800, false}, Case{0xDFFF, false}, Case{0xE000, true},
                 Case{0x10FFFF, true}, Case{0x110000, false}, Case{0xFFFFFFFF, false}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(char_::from_u32(c.value).is_some(), c.ok);
    EXPECT_EQ(char_::try_from_u32(c.value).is_ok(), c.ok);
  }
  char_::CharTryFromError e;
  EXPECT_EQ(test_support::format_with<fmt::Display>(e, [](fmt::Formatter&) {}),
            "converted integer out of range for `char`");
  EXPECT_EQ(test_support::format_with<fmt::Debug>(e, [](fmt::Formatter&) {}), "CharTryFromError(())");
}

TEST(Trim, UnicodeWhitespace) {
  struct Case {
    const char* text;
    const char* trim;
    const char* start;
    const char* end;
  };
  // Columns are the input, then the results of trimming both ends, the start and the end. The
  // no-break space between x and y is whitespace too, but it stays because trimming stops at the
  // first other character.
  const Case cases[] = {
      {"\u3000 a \t", "a", "a \t", "\u3000 a"},
      {"", "", "", ""},
      {" \n\r\t\v\f", "", "", ""},
      {"\u0085x\u00A0y\u2029", "x\u00A0y", "x\u00A0y\u2029", "\u0085x\u00A0y"},
      {"\u200Bx", "\u200Bx", "\u200Bx", "\u200Bx"},  // zero width space is not White_Space
      {"é", "é", "é", "é"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    str s = c.text;
    EXPECT_EQ(s.trim(), str(c.trim));
    EXPECT_EQ(s.trim_start(), str(c.start));
    EXPECT_EQ(s.trim_left(), str(c.start));
    EXPECT_EQ(s.trim_end(), str(c.end));
    EXPECT_EQ(s.trim_right(), str(c.end));
  }
  // The result is a view into the input.
  str s = "  ab ";
  // Pointer comparison proves that no copy was made: the result begins two bytes into the original
  // text.
  EXPECT_EQ(s.trim().data(), s.data() + 2);
}

TEST(Search, FindAndFriends) {
  // Results are byte offsets, not character counts. Each 'é' and 'ö' takes two bytes, which puts
  // the second "héllo" at 15 rather than 13.
  str s = "héllo wörld, héllo";
  EXPECT_EQ(s.find("héllo"), Some(usize{0}));
  EXPECT_EQ(s.rfind("héllo"), Some(usize{15}));
  EXPECT_EQ(s.find('l'), Some(usize{3}));
  EXPECT_EQ(s.rfind(U'ö'), Some(usize{8}));
  EXPECT_EQ(s.find("xyz"), None);
  // An empty needle matches at every boundary, so find gives the first, 0, and rfind the last, the
  // length.
  EXPECT_EQ(s.find(""), Some(usize{0}));
  EXPECT_EQ(s.rfind(""), Some(s.len()));
  EXPECT_TRUE(s.contains("wör"));
  EXPECT_TRUE(str("").contains(""));
  EXPECT_FALSE(s.contains('z'));
  EXPECT_TRUE(s.starts_with("hé"));
  EXPECT_TRUE(s.starts_with('h'));
  EXPECT_FALSE(s.starts_with(U'é'));
  EXPECT_TRUE(s.ends_with("llo"));
  EXPECT_TRUE(s.ends_with(""));
  EXPECT_EQ(s.strip_prefix("hé"), Some(str("llo wörld, héllo")));
  EXPECT_EQ(s.strip_suffix('o'), Some(str("héllo wörld, héll")));
  EXPECT_EQ(s.strip_prefix("x"), None);
  // split_once cuts at the first '=' and rsplit_once at the last, so the remaining '=' stays in
  // the second or the first half respectively.
  auto once = str("k=v=w").split_once('=');
  ASSERT_TRUE(once.is_some());
  EXPECT_EQ(once->first, str("k"));
  EXPECT_EQ(once->second, str("v=w"));
  auto ronce = str("k=v=w").rsplit_once("=");
  EXPECT_EQ(ronce->first, str("k=v"));
  EXPECT_EQ(ronce->second, str("w"));
  EXPECT_EQ(str("kv").split_once('='), None);
  // Matches do not overlap: "aba" is found at 0 and 4, and the occurrence at 2 is skipped because
  // it shares a byte with the first.
  EXPECT_EQ(str("abababa").matches("aba").count(), 2u);
  EXPECT_EQ(str("aéaé").matches(U'é').count(), 2u);
}

TEST(Search, SplitFamily) {
  struct Case {
    const char* what;
    Strings got;
    Strings want;
  };
  // split keeps empty pieces, so "" yields one empty piece and an empty needle, matching at 0, 1
  // and 2 of "ab", yields four. splitn leaves the rest uncut in its last piece, and a limit of 0
  // yields nothing. lines drops a final line ending without adding an empty line, and keeps a '\r'
  // that no '\n' follows. split_whitespace yields no empty pieces.
  const Case cases[] = {
      {"split char", strings(collect(str("a,b,,c").split(','))), {"a", "b", "", "c"}},
      {"split str", strings(collect(str("a::b::").split("::"))), {"a", "b", ""}},
      {"split empty text", strings(collect(str("").split(','))), {""}},
      {"split empty needle", strings(collect(str("ab").split(""))), {"", "a", "b", ""}},
      {"split back", strings(collect_back(str("a,b,,c").split(','))), {"c", "", "b", "a"}},
      {"split rev", strings(collect(str("a,b").split(',').rev())), {"b", "a"}},
      {"rsplit", strings(collect(str("a,b,c").rsplit(','))), {"c", "b", "a"}},
      {"splitn", strings(collect(str("a,b,c").splitn(2, ','))), {"a", "b,c"}},
      {"splitn 0", strings(collect(str("a,b,c").splitn(0, ','))), {}},
      {"splitn many", strings(collect(str("a,b").splitn(5, ','))), {"a", "b"}},
      {"rsplitn", strings(collect(str("a,b,c").rsplitn(2, ','))), {"c", "a,b"}},
      {"lines", strings(collect(str("x\r\ny\n\nz").lines())), {"x", "y", "", "z"}},
      {"lines final ending", strings(collect(str("x\ny\r\n").lines())), {"x", "y"}},
      {"lines lone cr", strings(collect(str("x\r").lines())), {"x\r"}},
      {"lines back", strings(collect_back(str("x\ny\n").lines())), {"y", "x"}},
      {"lines empty", strings(collect(str("").lines())), {}},
      {"whitespace", strings(collect(str("  a \u3000b\tc  ").split_whitespace())), {"a", "b", "c"}},
      {"whitespace back", strings(collect_back(str(" a  bé ").split_whitespace())), {"bé", "a"}},
      {"whitespace only", strings(collect(str(" \t ").split_whitespace())), {}},
      {"matches back", strings(collect_back(str("aXbXc").matches('X'))), {"X", "X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.want);
  }
  using P = std::pair<usize, str>;
  EXPECT_EQ(collect(str("abab").match_indices("b")), (std::vector<P>{{1, "b"}, {3, "b"}}));

  // Taking pieces from both ends meets in the middle, for both searchers.
  auto by_str = str("a::b::c").split("::");
  // The middle piece "b" is taken from the front in one case and from the back in the other.
  // Either way it comes out once, and the opposite end then returns None.
  auto by_char = str("a,b,c").split(',');
  EXPECT_EQ(by_str.next(), Some(str("a")));
  EXPECT_EQ(by_str.next_back(), Some(str("c")));
  EXPECT_EQ(by_str.next(), Some(str("b")));
  EXPECT_EQ(by_str.next_back(), None);
  EXPECT_EQ(by_char.next_back(), Some(str("c")));
  EXPECT_EQ(by_char.next(), Some(str("a")));
  EXPECT_EQ(by_char.next_back(), Some(str("b")));
  EXPECT_EQ(by_char.next(), None);
}

// Equality and order agree with each other and with a byte-by-byte
// reading, whichever bytes differ: the first, the last of a long text (past
// any word the comparison reads at once), bytes at and above 0x80 (which
// order above ASCII), and texts that are prefixes of each other.
TEST(Str, EqualityAndOrderAreByteLexicographic) {
  // The two long texts differ in byte 99 alone, and the prefix is the same text one byte shorter.
  // The table below holds views of these strings, so they must stay alive and unmodified while it
  // is used.
  std::string long_a(100, 'x'), long_b = long_a;
  long_b.back() = 'y';
  std::string long_prefix(long_a, 0, 99);
  struct Case {
    str a, b;
    std::strong_ordering order;
  } cases[] = {
      {str(""), str(""), std::strong_ordering::equal},
      {str(nullptr, 0), str(""), std::strong_ordering::equal},
      {str(nullptr, 0), str("a"), std::strong_ordering::less},
      {str("a"), str("b"), std::strong_ordering::less},
      {str("b"), str("abc"), std::strong_ordering::greater},
      {str("ab"), str("abc"), std::strong_ordering::less},
      {str("abc"), str("abc"), std::strong_ordering::equal},
      {str("z"), str("é"), std::strong_ordering::less},
      {str("é"), str("è"), std::strong_ordering::greater},
      {str(long_a.data(), long_a.size()), str(long_b.data(), long_b.size()), std::strong_ordering::less},
      {str(long_a.data(), long_a.size()), str(long_prefix.data(), long_prefix.size()), std::strong_ordering::greater},
      {str(long_a.data(), long_a.size()), str(long_a.data(), long_a.size()), std::strong_ordering::equal},
  };
  // Comparing 0 with an ordering flips it: less becomes greater, greater becomes less, and equal
  // stays equal.
  auto reverse = [](std::strong_ordering o) { return 0 <=> o; };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a.data(), c.a.len()) + " vs " + std::string(c.b.data(), c.b.len()));
    // Each pair is checked with its operands both ways round, and == must be true exactly when <=>
    // says equal.
    EXPECT_EQ(c.a <=> c.b, c.order);
    EXPECT_EQ(c.b <=> c.a, reverse(c.order));
    EXPECT_EQ(c.a == c.b, c.order == std::strong_ordering::equal);
    EXPECT_EQ(c.b == c.a, c.order == std::strong_ordering::equal);
  }
  // Copies of the same bytes at other addresses are equal.
  std::string copy = long_a;
  // Separate buffers rule out a result that rests on equal pointers.
  EXPECT_EQ(str(long_a.data(), long_a.size()), str(copy.data(), copy.size()));

  // The comparisons work while compiling too.
  static_assert(str("abc") == str("abc") && str("abc") != str("abd"));
  // 'é' starts with byte 0xC3 and 'z' is 0x7A, so the order holds only if bytes compare as
  // unsigned, at compile time as well as at run time.
  static_assert((str("ab") <=> str("abc")) < 0 && (str("é") <=> str("z")) > 0);
}

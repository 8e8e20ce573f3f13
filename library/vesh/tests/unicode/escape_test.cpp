// Character, text and byte escapes: exact output, the remaining length at
// every step, range-for and Display; Debug of characters and text.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_sink.hpp"
#include "vesh/ascii/escape_default.hpp"
#include "vesh/char_/case_mapping.hpp"
#include "vesh/char_/escape.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/str_/escape.hpp"

namespace {

using test_support::format_with;

// Converts code points to the byte strings that display() and debug() return, so both sides of a
// comparison are UTF-8. Four bytes hold the longest sequence, and only the n bytes actually
// written are appended: U+00E9 adds two, C3 A9.
std::string utf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    vesh::u8 buf[4];
    vesh::usize n = vesh::char_::encode_utf8_raw(c, buf);
    out.append(reinterpret_cast<const char*>(buf), n);
  }
  return out;
}

// Drains `it` with next(), checking that len() counts down to zero exactly.
template <class It>
std::u32string drain_checking_len(It it) {
  std::u32string out;
  // Read before the first next(), so it must equal the whole length; out.size() counts characters,
  // not bytes, and len() has to use the same unit.
  vesh::usize before = it.len();
  while (auto c = it.next()) {
    out += *c;
    EXPECT_EQ(it.len(), before - out.size()) << "after " << out.size() << " characters";
  }
  EXPECT_EQ(it.len(), 0u);
  EXPECT_EQ(before, out.size());
  EXPECT_TRUE(it.next().is_none()) << "an ended escape stays ended";
  return out;
}

// The callback gets the Formatter and changes nothing, so the value is written with the options
// format_with starts from.
template <class T>
std::string display(const T& value) {
  return format_with<vesh::fmt::Display>(value, [](vesh::fmt::Formatter&) {});
}
template <class T>
std::string debug(const T& value) {
  return format_with<vesh::fmt::Debug>(value, [](vesh::fmt::Formatter&) {});
}

// One character and what each of the three escapes must yield. The debug column leaves out the
// surrounding single quotes, which the test adds when it checks Debug of the character itself.
struct CharCase {
  char32_t c;
  std::u32string unicode, default_, debug;
};

// The rows are chosen where the columns part: 'a' is changed by the unicode escape alone, U+00E9
// is kept by debug but not by default, and U+0007 has no short form, so all three spell it in hex.
// Hex digits are lowercase without leading zeros.
const CharCase CHAR_CASES[] = {
    {U'a', U"\\u{61}", U"a", U"a"},
    {U'\0', U"\\u{0}", U"\\u{0}", U"\\u{0}"},
    {U'\t', U"\\u{9}", U"\\t", U"\\t"},
    {U'\r', U"\\u{d}", U"\\r", U"\\r"},
    {U'\n', U"\\u{a}", U"\\n", U"\\n"},
    {U'\\', U"\\u{5c}", U"\\\\", U"\\\\"},
    {U'\'', U"\\u{27}", U"\\'", U"\\'"},
    {U'"', U"\\u{22}", U"\\\"", U"\\\""},
    {U' ', U"\\u{20}", U" ", U" "},
    {U'~', U"\\u{7e}", U"~", U"~"},
    {U'\x7F', U"\\u{7f}", U"\\u{7f}", U"\\u{7f}"},
    {U'\x07', U"\\u{7}", U"\\u{7}", U"\\u{7}"},
    {U'é', U"\\u{e9}", U"\\u{e9}", U"é"},
    {U'\u00A0', U"\\u{a0}", U"\\u{a0}", U"\\u{a0}"},    // a separator
    {U'\u00AD', U"\\u{ad}", U"\\u{ad}", U"\\u{ad}"},    // soft hyphen, a format character
    {U'\u0301', U"\\u{301}", U"\\u{301}", U"\\u{301}"}, // combining mark: printable but escaped
    {U'\u200B', U"\\u{200b}", U"\\u{200b}", U"\\u{200b}"},
    {U'\u2028', U"\\u{2028}", U"\\u{2028}", U"\\u{2028}"},
    {U'\uFFFF', U"\\u{ffff}", U"\\u{ffff}", U"\\u{ffff}"},
    {U'\U0001F600', U"\\u{1f600}", U"\\u{1f600}", U"\U0001F600"},
    {U'\U000E0100', U"\\u{e0100}", U"\\u{e0100}", U"\\u{e0100}"},  // variation selector, Grapheme_Extend
    {U'\U0010FFFF', U"\\u{10ffff}", U"\\u{10ffff}", U"\\u{10ffff}"},
};

TEST(CharEscape, OutputLengthAndDisplay) {
  for (const CharCase& t : CHAR_CASES) {
    // The cast makes the stream print a number, so a failure in the emoji row is labelled U+1f600.
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<vesh::u32>(t.c));
    EXPECT_EQ(drain_checking_len(vesh::char_::escape_unicode(t.c)), t.unicode);
    EXPECT_EQ(drain_checking_len(vesh::char_::escape_default(t.c)), t.default_);
    EXPECT_EQ(drain_checking_len(vesh::char_::escape_debug(t.c)), t.debug);
    // The same escapes go through Display on fresh iterators, since the drained ones were passed
    // by value as temporaries.
    EXPECT_EQ(display(vesh::char_::escape_unicode(t.c)), utf8(t.unicode));
    EXPECT_EQ(display(vesh::char_::escape_default(t.c)), utf8(t.default_));
    EXPECT_EQ(display(vesh::char_::escape_debug(t.c)), utf8(t.debug));
    // Debug of a character is its debug escape between single quotes. Both kinds of quote are
    // escaped here, so a double quote also comes out with a backslash.
    EXPECT_EQ(debug(t.c), "'" + utf8(t.debug) + "'");
  }
}

TEST(CharEscape, UnicodeStateAndLengthBeforeIteration) {
  struct Case {
    char32_t c;
    // Position of the highest hex digit, counted from 0 at the lowest one, so the number of digits
    // is one more than this.
    vesh::usize digit_idx;
  };
  // Zero still needs one digit, hence index 0. The pairs 0xF and 0x10, 0xFFFF and 0x10000 sit on
  // either side of a step to one more digit.
  for (auto [c, idx] : {Case{0, 0}, Case{0xF, 0}, Case{0x10, 1}, Case{0xFFFF, 3}, Case{0x10000, 4}, Case{0x10FFFF, 5}}) {
    auto e = vesh::char_::escape_unicode(c);
    EXPECT_EQ(e.state, vesh::char_::EscapeUnicodeState::Backslash);
    EXPECT_EQ(e.hex_digit_idx, idx);
    EXPECT_EQ(e.len(), 4 + (idx + 1)) << "backslash, 'u', two braces and the digits";
  }
}

TEST(CharEscape, RangeForAndDisplayOfAPartlyConsumedEscape) {
  std::u32string seen;
  for (char32_t c : vesh::char_::escape_default(U'\n')) seen += c;
  EXPECT_EQ(seen, U"\\n");

  auto e = vesh::char_::escape_unicode(U'\u2603');
  (void)e.next();
  (void)e.next();
  EXPECT_EQ(display(e), "{2603}");
  EXPECT_EQ(display(e), "{2603}") << "Display leaves the iterator where it was";
  EXPECT_EQ(e.len(), 6u);
}

TEST(DebugChar, WritesEveryCharacterWithWriteChar) {
  // Counts the two kinds of write separately, because the finished text alone would not show which
  // one the formatter used.
  struct CharSink {
    std::vector<char32_t> chars;
    int strs = 0;
    vesh::fmt::Result write_str(vesh::str) {
      ++strs;
      return vesh::Ok();
    }
    vesh::fmt::Result write_char(char32_t c) {
      chars.push_back(c);
      return vesh::Ok();
    }
  } sink;
  vesh::fmt::Formatter f{vesh::fmt::WriteRef(sink)};
  ASSERT_TRUE(vesh::fmt::Debug<char32_t>::fmt(U'\'', f).is_ok());
  // Opening quote, backslash, the escaped quote, closing quote: the delimiters go through
  // write_char as well.
  EXPECT_EQ(sink.chars, (std::vector<char32_t>{U'\'', U'\\', U'\'', U'\''}));
  EXPECT_EQ(sink.strs, 0);
}

// Expected results for one text. Only the debug field includes the surrounding double quotes; the
// three escapes are bare.
struct StrCase {
  const char* name;
  std::string text;
  std::string debug, escape_debug, escape_default, escape_unicode;
};

const StrCase STR_CASES[] = {
    {"empty", "", "\"\"", "", "", ""},
    {"plain", "abc", "\"abc\"", "abc", "abc", "\\u{61}\\u{62}\\u{63}"},
    {"both quotes", "it's \"x\"", "\"it\\'s \\\"x\\\"\"", "it\\'s \\\"x\\\"", "it\\'s \\\"x\\\"",
     "\\u{69}\\u{74}\\u{27}\\u{73}\\u{20}\\u{22}\\u{78}\\u{22}"},
    {"controls", "\a\t\r\n\\", "\"\\u{7}\\t\\r\\n\\\\\"", "\\u{7}\\t\\r\\n\\\\", "\\u{7}\\t\\r\\n\\\\",
     "\\u{7}\\u{9}\\u{d}\\u{a}\\u{5c}"},
    {"non-ASCII printable", "héllo", "\"héllo\"", "héllo", "h\\u{e9}llo", "\\u{68}\\u{e9}\\u{6c}\\u{6c}\\u{6f}"},
    // A combining mark: Debug escapes it everywhere; the text escape only
    // when it comes first.
    {"mark after a letter", "e\u0301", "\"e\\u{301}\"", "e\u0301", "e\\u{301}", "\\u{65}\\u{301}"},
    {"leading mark", "\u0301e", "\"\\u{301}e\"", "\\u{301}e", "\\u{301}e", "\\u{301}\\u{65}"},
    {"printable mark later", "a\U000E0100", "\"a\\u{e0100}\"", "a\U000E0100", "a\\u{e0100}", "\\u{61}\\u{e0100}"},
    {"unprintable mark later", "a\u200C", "\"a\\u{200c}\"", "a\\u{200c}", "a\\u{200c}", "\\u{61}\\u{200c}"},
    {"invisible", "a\u200Bb\u00A0", "\"a\\u{200b}b\\u{a0}\"", "a\\u{200b}b\\u{a0}", "a\\u{200b}b\\u{a0}",
     "\\u{61}\\u{200b}\\u{62}\\u{a0}"},
    {"astral", "\U0001F600!", "\"\U0001F600!\"", "\U0001F600!", "\\u{1f600}!", "\\u{1f600}\\u{21}"},
};

// Checks each text through Debug, the three escape adaptors and a range-for over the default
// escape, which must give the same characters as its Display.
TEST(StrEscape, DebugAndTheThreeEscapes) {
  for (const StrCase& t : STR_CASES) {
    SCOPED_TRACE(t.name);
    // The length is passed along with the pointer, so the text does not depend on a terminating
    // NUL.
    vesh::str s(t.text.data(), t.text.size());
    EXPECT_EQ(debug(s), t.debug);
    EXPECT_EQ(display(vesh::str_::escape_debug(s)), t.escape_debug);
    EXPECT_EQ(display(vesh::str_::escape_default(s)), t.escape_default);
    EXPECT_EQ(display(vesh::str_::escape_unicode(s)), t.escape_unicode);
    std::u32string walked;
    for (char32_t c : vesh::str_::escape_default(s)) walked += c;
    EXPECT_EQ(utf8(walked), t.escape_default);
  }
}

// Unescaped stretches go to the sink in one write each, escapes character by
// character.
TEST(DebugStr, WritesRunsWholeAndEscapesByCharacter) {
  // Logs each write in order, tagged "s:" for a string and "c:" for a character, so the test sees
  // how the output was split up.
  struct CallSink {
    std::vector<std::string> calls;
    vesh::fmt::Result write_str(vesh::str s) {
      calls.emplace_back("s:" + std::string(s.data(), s.len()));
      return vesh::Ok();
    }
    vesh::fmt::Result write_char(char32_t c) {
      calls.emplace_back("c:" + utf8(std::u32string(1, c)));
      return vesh::Ok();
    }
  } sink;
  vesh::fmt::Formatter f{vesh::fmt::WriteRef(sink)};
  ASSERT_TRUE(vesh::fmt::debug_str("héllo\nwörld\t", f).is_ok());
  // The printable é does not break the run "héllo". No empty string write appears between the
  // final tab's escape and the closing quote.
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"c:\"", "s:héllo", "c:\\", "c:n", "s:wörld", "c:\\", "c:t", "c:\""}));
}

TEST(DebugStr, StopsAtTheFirstFailedWrite) {
  // The whole output, "ab\ncd" quoted, is 8 bytes: every smaller budget fails.
  for (std::size_t budget = 0; budget < 8; ++budget) {
    SCOPED_TRACE(budget);
    // A new sink for each budget, so the text kept from one failure cannot reach the next
    // comparison.
    test_support::FailingSink sink{budget, {}};
    vesh::fmt::Formatter f{vesh::fmt::WriteRef(sink)};
    EXPECT_TRUE(vesh::fmt::debug_str("ab\ncd", f).is_err());
    // Comparing with a prefix of the sink's own length accepts any stopping point, but not a write
    // that skips ahead: with nothing stored it matches the empty string, and a later "cd" without
    // the escape before it would differ.
    EXPECT_EQ(sink.text, std::string("\"ab\\ncd\"").substr(0, sink.text.size())) << "no text after the failure";
  }
  // The quoted escape '\n' is 4 bytes, so a budget of 3 runs out at the closing quote; that last
  // error has to be returned too.
  test_support::FailingSink sink{3, {}};
  vesh::fmt::Formatter f{vesh::fmt::WriteRef(sink)};
  EXPECT_TRUE(vesh::fmt::debug_char(U'\n', f).is_err());
}

// A plain char holds one byte. 0xE9 alone is not ASCII and not a complete UTF-8 sequence, so
// U+FFFD is written, whose bytes are EF BF BD.
TEST(DebugStr, PlainCharIsAsciiOrReplacement) {
  EXPECT_EQ(debug('\''), "'\\''");
  EXPECT_EQ(debug(static_cast<char>(0xE9)), "'\xEF\xBF\xBD'");
}

// Covers printable bytes that stay as they are, the bytes with a short form, and the rest as \x
// with two lowercase hex digits. Bytes from 0x80 up are never read as text: 0xFF gives \xff.
TEST(AsciiEscape, EveryByteClass) {
  struct Case {
    vesh::u8 b;
    std::string out;
  };
  const Case cases[] = {
      {'A', "A"},       {' ', " "},     {'~', "~"},      {'\t', "\\t"},    {'\r', "\\r"},  {'\n', "\\n"},
      {'"', "\\\""},    {'\'', "\\'"},  {'\\', "\\\\"},  {0x00, "\\x00"},  {0x7F, "\\x7f"}, {0x9F, "\\x9f"},
      {0xFF, "\\xff"},  {0x1B, "\\x1b"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(static_cast<int>(t.b));
    auto e = vesh::ascii::escape_default(t.b);
    // Display comes before the walk and must not consume anything, or the length read below would
    // already be short.
    EXPECT_EQ(display(e), t.out);
    std::string walked;
    vesh::usize before = e.len();
    while (auto b = e.next()) {
      walked += static_cast<char>(*b);
      EXPECT_EQ(e.len(), before - walked.size());
    }
    EXPECT_EQ(walked, t.out);
    // The loop has emptied e, so Display writes only what is left, which is nothing.
    EXPECT_EQ(display(e), "") << "nothing remains";
    std::string ranged;
    for (vesh::u8 b : vesh::ascii::escape_default(t.b)) ranged += static_cast<char>(b);
    EXPECT_EQ(ranged, t.out);
  }
}

}  // namespace

// Pins the Debug form of the iterators themselves: type, field and state names are part of the
// expected text, so renaming one changes the result.
TEST(EscapeIteratorDebug, StructureWithVariantNames) {
  using namespace vesh;
  using test_support::format_with;
  auto plain = [](fmt::Formatter&) {};
  // U+00E9 has two hex digits, so the index starts at 1; the character is printable and appears
  // unescaped in its own field.
  EXPECT_EQ(format_with<fmt::Debug>(char_::escape_unicode(U'\u00e9'), plain),
            "EscapeUnicode { c: '\u00e9', state: Backslash, hex_digit_idx: 1 }");
  EXPECT_EQ(format_with<fmt::Debug>(char_::escape_default(U'a'), plain), "EscapeDefault { state: Char('a') }");
  EXPECT_EQ(format_with<fmt::Debug>(char_::escape_default(U'\n'), plain), "EscapeDefault { state: Backslash('n') }");
  // With no short form, the state carries a whole unicode escape, nested in the output. Its
  // character field is printed with Debug and so is itself escaped.
  EXPECT_EQ(format_with<fmt::Debug>(char_::escape_debug(U'\u0007'), plain),
            "EscapeDebug(EscapeDefault { state: Unicode(EscapeUnicode { c: '\\u{7}', state: Backslash, "
            "hex_digit_idx: 0 }) })");
  // The uppercase of U+00DF is two letters, which is why the state has a form for two characters.
  EXPECT_EQ(format_with<fmt::Debug>(char_::to_uppercase(U'\u00df'), plain), "ToUppercase(Two('S', 'S'))");
  EXPECT_EQ(format_with<fmt::Debug>(char_::to_lowercase(U'a'), plain), "ToLowercase(One('a'))");
  // An unescaped character is a single step, so one next() already leads to Done.
  auto done = char_::escape_default(U'a');
  (void)done.next();
  EXPECT_EQ(format_with<fmt::Debug>(done, plain), "EscapeDefault { state: Done }");
}

/*
 * Exercises String and the functions around it: growth, UTF-8 and UTF-16 conversion, edits at byte
 * indices, draining, case mapping, repetition, formatting and appending to a Cow. Many tests are a
 * table of cases run in a loop, where SCOPED_TRACE tells which case failed. Capacities and block
 * addresses are compared along with the text, because they show whether an operation reused,
 * shrank or copied a block. The death tests run their statement in a child process, so a panic
 * there leaves the parent's objects as they were and one String can serve several checks.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "panic_regex.hpp"
#include "pilv/fmt/format.hpp"
#include "pilv/str_/case.hpp"
#include "pilv/str_/owned.hpp"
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
    // Records a capacity when it changes, so the list shows the growth steps and not the 17
    // pushes.
    if (s.capacity() != caps.back()) caps.push_back(s.capacity());
  }
  // The first push allocates 8 bytes; the 9th and the 17th find the block full and double it to 16
  // and 32.
  EXPECT_EQ(caps, (std::vector<usize>{0, 8, 16, 32}));
  String t("hello");
  EXPECT_EQ(t.capacity(), 5u);
  t.push_str(", world");
  // 5 + 7 = 12 bytes are needed, while doubling 5 gives 10.
  EXPECT_EQ(t.capacity(), 12u);  // the requirement beats doubling
  String u = String::with_capacity(3);
  EXPECT_EQ(u.capacity(), 3u);
  EXPECT_TRUE(u.is_empty());
}

// Every way a character enters a String encodes it as UTF-8; a char32_t
// that is no character (a surrogate, or above U+10FFFF) becomes U+FFFD, as
// formatting writes it, so the String stays UTF-8.
TEST(String, PushEncodesUtf8) {
  using namespace vesh::literals;
  struct Case {
    char32_t c;
    // The expected UTF-8 bytes. No case is U+0000, so strlen below gives their full length.
    const char* bytes;
  } cases[] = {{U'A', "A"},
               {U'\u00e9', "\xc3\xa9"},
               {U'\u20ac', "\xe2\x82\xac"},
               {U'\U0001F600', "\xf0\x9f\x98\x80"},
               {U'\U0010FFFF', "\xf4\x8f\xbf\xbf"},
               {char32_t(0xD800), "\xef\xbf\xbd"},
               {char32_t(0xDFFF), "\xef\xbf\xbd"},
               {char32_t(0x110000), "\xef\xbf\xbd"},
               {char32_t(0x1040000), "\xef\xbf\xbd"},
               {char32_t(0xFFFFFFFF), "\xef\xbf\xbd"}};
  for (const Case& c : cases) {
    // Shown as a number, since several of the values are not characters that could be printed.
    SCOPED_TRACE(static_cast<u32>(c.c));
    // The leading x checks that the text already there survives and that the new bytes land behind
    // it, at index 1 for the insertion.
    const std::string want = std::string("x").append(c.bytes);
    String pushed("x");
    pushed.push(c.c);
    String added("x");
    added += c.c;
    String inserted("x");
    inserted.insert(1, c.c);
    String written("x");
    // Writes through the formatting interface, with the String as the sink, and not through push.
    ASSERT_TRUE(fmt::WriteRef(written).write_char(c.c).is_ok());
    String formatted = pilv::fmt::format("x{}"_f, c.c);
    for (const String* s : {&pushed, &added, &inserted, &written, &formatted}) {
      EXPECT_EQ(std::string(s->as_str().data(), s->len()), want);
      // A check apart from the expected bytes: the decoder has to accept what the encoders wrote.
      EXPECT_TRUE(str_::from_utf8(s->as_bytes()).is_ok());
    }
    // The length must follow the replacement as well: 0xD800 counts as 3, the size of U+FFFD. A
    // smaller or larger answer would make code that reserves space by it disagree with what is
    // written.
    EXPECT_EQ(char_::len_utf8(c.c), std::strlen(c.bytes));
  }
}

TEST(String, ViewsCopiesAndComparison) {
  String s("gr\xc3\xbc\xc3\x9f");
  str view = s;
  // g and r take one byte each, the two letters after them two each: 1 + 1 + 2 + 2 = 6. Byte 2 is
  // the first byte of the third letter.
  EXPECT_EQ(view.len(), 6u);
  EXPECT_EQ(s.as_bytes().len(), 6u);
  EXPECT_EQ(s.as_bytes()[2], 0xc3);
  String copy = s.clone();
  EXPECT_EQ(copy, s);
  copy.push(U'!');
  EXPECT_FALSE(copy == s);
  // s has a block of 6 bytes and needs 7, so it grows to twice its size. This is where the
  // capacity of 12 seen after clear comes from.
  s.clone_from(copy);
  EXPECT_EQ(s, "gr\xc3\xbc\xc3\x9f!");
  s.clear();
  EXPECT_EQ(s, "");
  EXPECT_EQ(s.capacity(), 12u);  // clearing keeps the block
  pilv::Vec<u8> bytes = std::move(copy).into_bytes();
  EXPECT_EQ(bytes.len(), 7u);
  EXPECT_TRUE(String::from("").is_empty());
}

// Appending copies at once, so a temporary String is a fine operand even
// though it does not convert to a str.
TEST(String, TemporaryStringsAppendAsText) {
  String s("a");
  s += String("b");
  s.push_str(String("c"));
  s.insert_str(0, String("<"));
  const String tail(">");
  s += tail;
  EXPECT_EQ(s, "<abc>");
  // The right side lies in the block that the append may have to replace, so its bytes must still
  // be readable after the growth.
  s += s;  // its own text
  EXPECT_EQ(s, "<abc><abc>");
}

TEST(String, DisplaysAndDebugsAsItsText) {
  using test_support::format_with;
  String s("a\"b\n");
  // The text has four characters, counting the newline as one, so a width of 6 adds two spaces on
  // the right. Debug puts quotes around it and escapes the inner quote and the newline.
  EXPECT_EQ(format_with<fmt::Display>(s, [](fmt::Formatter& f) { f.set_width(usize{6}); }), "a\"b\n  ");
  EXPECT_EQ(format_with<fmt::Debug>(s, [](fmt::Formatter&) {}), "\"a\\\"b\\n\"");
}

namespace {

// Has the signature that an ArgumentV1 built by hand takes. It ignores the value and reports an
// error, which format has to turn into a panic.
fmt::Result failing(const void*, fmt::Formatter&) { return Err(fmt::Error{}); }

// The same error by way of a display member, for the path where the compiler finds the formatter
// from the type.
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
    // Without arguments the literal text is the exact size. With one, it is doubled to leave room:
    // 18 bytes give 36 and 4 give 8. The 7 bytes of the third case start with no block at all, and
    // the first write then allocates 8.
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
    // These slices point into the case's own vector, which stays alive while format reads them.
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
  // The value is passed as an untyped pointer beside the function that reads it, so the two must
  // belong together.
  const fmt::ArgumentV1 args[] = {fmt::ArgumentV1::new_(&n, &failing)};
  EXPECT_DEATH(pilv::fmt::format(fmt::Arguments(pieces, args)),
               "panicked at 'a formatting trait implementation returned an error: Error'");
  // With one argument and no pieces there is no text to put before the argument, so the lookup of
  // piece 0 panics before the failing formatter is called.
  EXPECT_DEATH(pilv::fmt::format(fmt::Arguments({}, args)), "index out of bounds: the len is 0 but the index is 0");
  using namespace vesh::literals;
  EXPECT_DEATH(pilv::fmt::format("x{}"_f, Fails{}),
               "panicked at 'a formatting trait implementation returned an error: Error'");
}

// A compile-time string is formatted in the caller; it must size and fill
// the string as the request of the same string does.
TEST(Format, CompiledStringAsItsRequest) {
  using namespace vesh::literals;
  // Capacities are compared too, because the two paths might give the same text from different
  // size estimates.
  auto same = [](const String& compiled, const String& request) {
    EXPECT_EQ(compiled.as_str(), request.as_str());
    EXPECT_EQ(compiled.capacity(), request.capacity());
  };
  same(pilv::fmt::format("plain text"_f), pilv::fmt::format(fmt::format_args("plain text"_f)));
  same(pilv::fmt::format("{} apples"_f, 7), pilv::fmt::format(fmt::format_args("{} apples"_f, 7)));
  // The width of 6 right-aligns -5 behind four spaces, so this case covers two arguments and a
  // format specification.
  same(pilv::fmt::format("{} is {:>6}"_f, "x", -5), pilv::fmt::format(fmt::format_args("{} is {:>6}"_f, "x", -5)));
  same(pilv::fmt::format("n = {:#x}, and text after it"_f, 255),
       pilv::fmt::format(fmt::format_args("n = {:#x}, and text after it"_f, 255)));
}

namespace {

// Built from pointer and length, so a zero byte inside the text would not cut it short.
std::string text_of(const String& s) { return std::string(s.as_str().data(), s.len()); }
std::string debug_of(const auto& v) { return test_support::format_with<fmt::Debug>(v, [](fmt::Formatter&) {}); }
std::string display_of(const auto& v) { return test_support::format_with<fmt::Display>(v, [](fmt::Formatter&) {}); }

}  // namespace

TEST(StringFromUtf8, TakesOverValidBytesAndKeepsRejectedOnes) {
  pilv::Vec<u8> good{'h', 0xC3, 0xA9};
  // Noted before the move, so that the address can be compared once the vector has given up its
  // block.
  const u8* block = good.as_ptr();
  String s = String::from_utf8(std::move(good)).unwrap();
  EXPECT_EQ(s, "h\xc3\xa9");
  EXPECT_EQ(s.as_str().as_ptr(), block);

  // 0xFF cannot occur in UTF-8, so the valid part ends after the a, at 1.
  pilv::Vec<u8> bad{'a', 0xFF};
  block = bad.as_ptr();
  pilv::string::FromUtf8Error e = String::from_utf8(std::move(bad)).unwrap_err();
  EXPECT_EQ(e.utf8_error().valid_up_to(), 1u);
  EXPECT_EQ(e.as_bytes().len(), 2u);
  EXPECT_EQ(display_of(e), "invalid utf-8 sequence of 1 bytes from index 1");
  EXPECT_EQ(debug_of(e),
            "FromUtf8Error { bytes: [97, 255], error: Utf8Error { valid_up_to: 1, error_len: Some(1) } }");
  EXPECT_EQ(pilv::string::FromUtf8Error::description(), "invalid utf-8");
  // The error carries the rejected bytes, and the caller gets them back in the block they came in,
  // not as a copy.
  pilv::Vec<u8> back = std::move(e).into_bytes();
  EXPECT_EQ(back.as_ptr(), block);
  // 0xE2 opens a three-byte sequence that stops after two bytes. More input could complete it, so
  // the message says incomplete and gives no length.
  EXPECT_EQ(display_of(String::from_utf8(pilv::Vec<u8>{0xE2, 0x82}).unwrap_err()),
            "incomplete utf-8 byte sequence from index 0");
}

TEST(StringFromUtf8, LossyBorrowsValidInput) {
  struct Case {
    std::vector<u8> bytes;
    const char* text;
    bool borrowed;
  } cases[] = {
      {{}, "", true},
      {{'a', 'b', 'c'}, "abc", true},
      {{0xC3, 0xA9}, "\xc3\xa9", true},
      {{'a', 0xFF, 'b'}, "a\xef\xbf\xbd" "b", false},
      {{0xE2, 0x82, 'A'}, "\xef\xbf\xbd" "A", false},        // one U+FFFD for the broken run
      {{0xF0, 0x9F, 0x98}, "\xef\xbf\xbd", false},           // cut off at the end
      {{0xFF, 0xFE}, "\xef\xbf\xbd\xef\xbf\xbd", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Slice<const u8> input(c.bytes.data(), c.bytes.size());
    pilv::Cow<str> out = String::from_utf8_lossy(input);
    EXPECT_EQ(out, str(c.text));
    EXPECT_EQ(out.is_borrowed(), c.borrowed);
    // An empty vector need not have a meaningful data pointer, so the address is compared for
    // non-empty input alone.
    if (c.borrowed && !c.bytes.empty()) {
      EXPECT_EQ(out.as_str().as_ptr(), input.as_ptr());  // no copy
    }
  }
}

// A temporary vector or a braced list cannot be borrowed: its text is
// owned, valid bytes of a vector in their own block.
TEST(StringFromUtf8, LossyOfATemporaryVectorOwnsItsText) {
  pilv::Cow<str> valid = String::from_utf8_lossy(pilv::Vec<u8>{'a', 'b', 'c'});
  EXPECT_TRUE(valid.is_owned());
  EXPECT_EQ(valid, "abc");
  pilv::Vec<u8> bytes{'x', 'y'};
  const u8* block = bytes.as_ptr();
  // Valid bytes need no repair, so the vector's block can become the text as it is.
  pilv::Cow<str> moved = String::from_utf8_lossy(std::move(bytes));
  EXPECT_EQ(moved.as_str().as_ptr(), block);  // no copy
  pilv::Cow<str> broken = String::from_utf8_lossy(pilv::Vec<u8>{'a', 0xFF});
  EXPECT_TRUE(broken.is_owned());
  EXPECT_EQ(broken, "a\xef\xbf\xbd");
  // The list's storage ends with the statement, so the text must be copied out of it.
  pilv::Cow<str> listed = String::from_utf8_lossy({'h', 'i', 0xFF});
  EXPECT_TRUE(listed.is_owned());
  EXPECT_EQ(listed, "hi\xef\xbf\xbd");
  // Even without bytes the answer for a braced list is owned, so callers need not treat the empty
  // list apart.
  EXPECT_TRUE(String::from_utf8_lossy({}).is_owned());
  // A named vector is still borrowed as a slice.
  pilv::Vec<u8> named{'o', 'k'};
  EXPECT_TRUE(String::from_utf8_lossy(named).is_borrowed());
}

TEST(StringFromUtf16, DecodesPairsAndRejectsLoneSurrogates) {
  struct Case {
    std::vector<u16> units;
    const char* text;  // nullptr: the error
  } cases[] = {
      {{}, ""},
      {{'h', 'i'}, "hi"},
      {{0xD83D, 0xDE00}, "\xf0\x9f\x98\x80"},
      {{0xE9, 0x20AC}, "\xc3\xa9\xe2\x82\xac"},
      {{0xD800}, nullptr},
      {{0xDC00}, nullptr},
      {{0xD83D, 0x0041}, nullptr},
      {{'a', 0xDE00, 'b'}, nullptr},
  };
  for (const Case& c : cases) {
    // Traces by length and not by text, because text is nullptr in the error cases.
    SCOPED_TRACE(testing::Message() << c.units.size() << " units");
    auto r = String::from_utf16(Slice<const u16>(c.units.data(), c.units.size()));
    if (c.text == nullptr) {
      EXPECT_TRUE(r.is_err());
    } else {
      ASSERT_TRUE(r.is_ok());
      EXPECT_EQ(r.unwrap(), str(c.text));
    }
  }
  // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which takes four bytes in UTF-8. Here the units come
  // from a temporary Vec.
  EXPECT_EQ(String::from_utf16(pilv::Vec<u16>{0xD83D, 0xDE00}).unwrap(), "\xf0\x9f\x98\x80");
  const u16 hi[] = {'h', 'i'};
  EXPECT_EQ(String::from_utf16(hi).unwrap().capacity(), 2u);  // one unit, at least one byte
  EXPECT_EQ(String::from_utf16({}).unwrap().capacity(), 0u);
  pilv::string::FromUtf16Error e;
  EXPECT_EQ(display_of(e), "invalid utf-16: lone surrogate found");
  EXPECT_EQ(debug_of(e), "FromUtf16Error(())");
  EXPECT_EQ(pilv::string::FromUtf16Error::description(), "invalid utf-16");
}

TEST(StringEdit, CharacterEditsAtByteIndices) {
  String s("h\xc3\xa9llo");  // héllo
  // The inserted character takes two bytes, so h moves to index 2 and the accented letter to 3,
  // which is where the next insert_str goes.
  s.insert(0, U'\u00a1');
  EXPECT_EQ(s, "\xc2\xa1h\xc3\xa9llo");
  s.insert(s.len(), U'!');
  s.insert_str(3, "ey ");
  EXPECT_EQ(s, "\xc2\xa1hey \xc3\xa9llo!");
  // After the insertions the bytes are the two-byte mark at 0 and 1, h, e, y and a space at 2 to
  // 5, and the accented letter at 6 and 7. remove takes both of its bytes.
  EXPECT_EQ(s.remove(6), U'\u00e9');
  EXPECT_EQ(s.remove(0), U'\u00a1');
  EXPECT_EQ(s, "hey llo!");
  EXPECT_EQ(s.pop().unwrap(), U'!');
  s.push(U'\U0001F600');
  // pop gives back a whole character, here four bytes, not the last byte.
  EXPECT_EQ(s.pop().unwrap(), U'\U0001F600');
  s.truncate(100);  // not shorter: nothing
  s.truncate(3);
  EXPECT_EQ(s, "hey");
  // s keeps the bytes before the index and the returned String gets the rest, so the two can be
  // joined again below.
  String tail = s.split_off(1);
  EXPECT_EQ(s, "h");
  EXPECT_EQ(tail, "ey");
  s += tail;
  s += U'\u00e9';
  EXPECT_EQ(s, "hey\xc3\xa9");
  s.clear();
  EXPECT_TRUE(s.pop().is_none());
}

TEST(StringEdit, InsertingItsOwnText) {
  String s("abc");
  // abc inserted at 1 gives a, abc, bc. The source spans the insertion point, so part of it is
  // shifted by the very edit that reads it.
  s.insert_str(1, s);  // the block grows and the tail moves while the text is read
  EXPECT_EQ(s, "aabcbc");
  s.push_str(s.as_str());
  EXPECT_EQ(s, "aabcbcaabcbc");
}

TEST(StringEditDeathTest, BoundaryChecks) {
  String s("h\xc3\xa9");  // é at 1..3
  using test_support::panic_regex;
  // Index 2 is inside the two-byte letter and 4 is beyond the length of 3; one assertion covers
  // both.
  EXPECT_DEATH(s.insert(2, U'x'), panic_regex("assertion failed: self.is_char_boundary(idx)"));
  EXPECT_DEATH(s.insert(4, U'x'), panic_regex("assertion failed: self.is_char_boundary(idx)"));
  EXPECT_DEATH(s.insert_str(2, "x"), panic_regex("assertion failed: self.is_char_boundary(idx)"));
  EXPECT_DEATH(s.truncate(2), panic_regex("assertion failed: self.is_char_boundary(new_len)"));
  EXPECT_DEATH(s.split_off(2), panic_regex("assertion failed: self.is_char_boundary(at)"));
  // 3 equals the length and is a boundary, but no character begins there, so removal needs its own
  // message where insertion would be allowed.
  EXPECT_DEATH(s.remove(3), panic_regex("cannot remove a char from the end of a string"));
  EXPECT_DEATH(s.remove(2), panic_regex("byte index 2 is not a char boundary; it is inside '\xc3\xa9' (bytes 1..3) of `h\xc3\xa9`"));
  EXPECT_DEATH(s.drain(2, 3), panic_regex("assertion failed: self.is_char_boundary(start)"));
  EXPECT_DEATH(s.drain(0, 2), panic_regex("assertion failed: self.is_char_boundary(end)"));
  // 2 is no boundary either, yet the report is about the order: the range is checked against
  // itself and the length before its ends are checked as boundaries.
  EXPECT_DEATH(s.drain(2, 1), panic_regex("slice index starts at 2 but ends at 1"));
  EXPECT_DEATH(s.drain(0, 4), panic_regex("range end index 4 out of range for slice of length 3"));
}

TEST(StringDrain, LeavesTheStringUntilDropped) {
  String s("a\xc3\xa9z!");  // aéz!
  {
    auto d = s.drain(1, 4);
    EXPECT_EQ(s.len(), 5u);  // unchanged while the Drain lives
    // A character takes one to four bytes, so three bytes hold at least one and at most three
    // characters. With the single byte z left, both bounds are 1.
    EXPECT_EQ(d.size_hint(), (std::pair<usize, Option<usize>>(1, Some(usize{3}))));
    EXPECT_EQ(d.next().unwrap(), U'\u00e9');
    EXPECT_EQ(d.as_str(), "z");
    EXPECT_EQ(debug_of(d), "Drain(\"z\")");
    EXPECT_EQ(d.size_hint(), (std::pair<usize, Option<usize>>(1, Some(usize{1}))));
  }
  // The whole range is gone, including the z that next never returned: dropping the Drain removes
  // it, however far it was read.
  EXPECT_EQ(s, "a!");
  std::u32string out;
  // The Drain is a temporary that lives until the loop ends, so s is emptied after the last
  // character and not before.
  for (char32_t c : s.drain()) out += c;
  EXPECT_EQ(out, U"a!");
  EXPECT_TRUE(s.is_empty());
  String t("keep");
  { auto d = t.drain_from(4); }
  // Draining from the length is an empty range, not an error.
  EXPECT_EQ(t, "keep");
}

TEST(StringCase, FinalSigmaAndFullMappings) {
  struct Case {
    const char* in;
    const char* lower;
    const char* upper;
  } cases[] = {
      {"\xce\x9f\xce\x94\xce\x9f\xce\xa3", "\xce\xbf\xce\xb4\xce\xbf\xcf\x82", "\xce\x9f\xce\x94\xce\x9f\xce\xa3"},  // ΟΔΟΣ: ς
      {"\xce\xa3", "\xcf\x83", "\xce\xa3"},                                // Σ alone: σ
      {"\xce\xa3\xce\x91", "\xcf\x83\xce\xb1", "\xce\xa3\xce\x91"},        // ΣΑ: a cased letter follows
      {"\xce\x91'\xce\xa3", "\xce\xb1'\xcf\x82", "\xce\x91'\xce\xa3"},     // Α'Σ: the apostrophe is skipped
      {"\xce\x91\xce\xa3'", "\xce\xb1\xcf\x82'", "\xce\x91\xce\xa3'"},     // ignorable after: still final
      {"\xce\x91\xce\xa3'\xce\x91", "\xce\xb1\xcf\x83'\xce\xb1", "\xce\x91\xce\xa3'\xce\x91"},  // word after it
      {"1\xce\xa3", "1\xcf\x83", "1\xce\xa3"},                              // a digit is not cased
      {"\xce\x91\xce\xa3 x", "\xce\xb1\xcf\x82 x", "\xce\x91\xce\xa3 X"},  // a space ends the word
      {"stra\xc3\x9f" "e", "stra\xc3\x9f" "e", "STRASSE"},                 // ß uppercases to two letters
      {"\xc4\xb0", "i\xcc\x87", "\xc4\xb0"},                               // İ lowercases to i + U+0307
      {"Hello, World", "hello, world", "HELLO, WORLD"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(text_of(pilv::str_::to_lowercase(c.in)), c.lower);
    EXPECT_EQ(text_of(pilv::str_::to_uppercase(c.in)), c.upper);
  }
  EXPECT_EQ(pilv::str_::to_lowercase("ABC").capacity(), 3u);
  EXPECT_EQ(pilv::str_::to_uppercase("").capacity(), 0u);
}

TEST(StringRepeat, CopiesByDoubling) {
  struct Case {
    const char* text;
    // 3 and 7 are not powers of two, so a copy by doubling has to end with a shorter step: ab,
    // abab, then the last two bytes.
    usize n;
    const char* want;
  } cases[] = {
      {"ab", 3, "ababab"}, {"ab", 1, "ab"}, {"ab", 0, ""}, {"xyz", 4, "xyzxyzxyzxyz"},
      {"", 5, ""},         {"a", 7, "aaaaaaa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " x " << c.n);
    String r = pilv::str_::repeat(c.text, c.n);
    EXPECT_EQ(r, str(c.want));
    EXPECT_EQ(r.capacity(), std::strlen(c.want));  // exactly; nothing for an empty result
  }
  const int xs[] = {1, 2};
  EXPECT_EQ(pilv::slice::repeat(Slice<const int>(xs), 3), (pilv::Vec<int>{1, 2, 1, 2, 1, 2}));
  // The count times 2 bytes is USIZE_MAX + 1, which would wrap to 0. The size must be checked
  // before anything is allocated, or the copy would run past a tiny block.
  EXPECT_DEATH(pilv::str_::repeat("ab", USIZE_MAX / 2 + 1), test_support::panic_regex("capacity overflow"));
}

TEST(StringOwned, ToOwnedCloneIntoAndBoxes) {
  String s = pilv::str_::to_owned("abc");
  EXPECT_EQ(s.capacity(), 3u);
  String target("a much longer text");
  // The 18-byte block is noted first, so that the address shows whether the three new bytes were
  // written into it.
  const u8* block = target.as_bytes().as_ptr();
  pilv::str_::clone_into("xyz", target);
  EXPECT_EQ(target, "xyz");
  EXPECT_EQ(target.as_bytes().as_ptr(), block);  // the block is reused
  String self("abcdef");
  // The source, bytes 2 to 5, lies inside the target, so it has to be moved to the front before
  // the rest is cut off.
  pilv::str_::clone_into(self.as_str().slice(2, 5), self);  // reads what it overwrites
  EXPECT_EQ(self, "cde");
  pilv::Vec<std::string> words;
  for (const char* w : {"one", "two", "three", "four"}) words.push(w);
  // The same for elements with destructors: shortening words to three first would destroy four,
  // the last element of the source.
  pilv::slice::clone_into(words.as_slice().range(1, 4), words);  // reads what truncation would destroy
  EXPECT_EQ(words, (pilv::Vec<std::string>{"two", "three", "four"}));

  String t("hi");
  // Makes the capacity larger than the text, so that the conversion to a box has something to
  // trim.
  t.reserve(20);
  pilv::Box<str> b = std::move(t).into_boxed_str();
  EXPECT_EQ(b.as_str(), "hi");
  EXPECT_EQ(display_of(b), "hi");
  // Read after the trimming, which may move the text. From the box back to a String the address
  // must stay the same.
  const u8* text = b.as_bytes().as_ptr();
  String back = String::from(std::move(b));
  EXPECT_EQ(back.capacity(), 2u);  // shrunk before boxing
  EXPECT_EQ(back.as_bytes().as_ptr(), text);
  EXPECT_TRUE(String().into_boxed_str().is_empty());
}

TEST(Cow, AppendingBorrowsWhileItCan) {
  // Static, so a Cow that borrows it remains valid after the lambda that made it has returned.
  static const char kLeft[] = "left";
  // An empty left side takes on the right one, borrowed or owned; a left side with text has to
  // become owned unless nothing is appended. The String in the borrowing case is static because
  // the Cow is read after append returns, and a String that dies with the statement is taken over
  // instead.
  struct Case {
    const char* name;
    // A function and not a value, so the Cow is made when its case runs.
    std::function<pilv::Cow<str>()> left;
    std::function<void(pilv::Cow<str>&)> append;
    const char* want;
    bool borrowed;
  } cases[] = {
      {"empty borrow takes the right side", [] { return pilv::Cow<str>(); },
       [](pilv::Cow<str>& c) { c += "x"; }, "x", true},
      {"empty owned drops its block and borrows", [] { return pilv::Cow<str>(String::with_capacity(8)); },
       [](pilv::Cow<str>& c) { c += "x"; }, "x", true},
      {"empty takes an owned right side", [] { return pilv::Cow<str>(); },
       [](pilv::Cow<str>& c) { c += pilv::Cow<str>(String("own")); }, "own", false},
      {"empty right side: nothing", [] { return pilv::Cow<str>(str(kLeft)); },
       [](pilv::Cow<str>& c) { c += ""; }, "left", true},
      {"borrowed left becomes owned", [] { return pilv::Cow<str>(str(kLeft)); },
       [](pilv::Cow<str>& c) { c += "+right"; }, "left+right", false},
      {"borrowed Cow on the right", [] { return pilv::Cow<str>(String("a")); },
       [](pilv::Cow<str>& c) { c += pilv::Cow<str>("b"); }, "ab", false},
      {"a named String is borrowed as its text", [] { return pilv::Cow<str>(); },
       [](pilv::Cow<str>& c) { static const String kept("kept"); c += kept; }, "kept", true},
      {"a temporary String is taken over, never borrowed", [] { return pilv::Cow<str>(); },
       [](pilv::Cow<str>& c) { c += String("temporary"); }, "temporary", false},
      {"a temporary String after text", [] { return pilv::Cow<str>(str(kLeft)); },
       [](pilv::Cow<str>& c) { c += String("+more"); }, "left+more", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pilv::Cow<str> cow = c.left();
    c.append(cow);
    EXPECT_EQ(cow, str(c.want));
    EXPECT_EQ(cow.is_borrowed(), c.borrowed);
  }
  pilv::Cow<str> borrowed{str(kLeft)};
  borrowed += "!!";
  // 4 + 2 = 6: the new String is sized for both parts at once, with no room left over by doubling.
  EXPECT_EQ(std::move(borrowed).into_owned().capacity(), 6u);  // left + right, exactly
  pilv::Cow<str> view("abc");
  String owned = std::move(view).into_owned();
  EXPECT_EQ(owned.capacity(), 3u);
  // Debug shows the text alone and does not tell whether it is borrowed or owned.
  EXPECT_EQ(debug_of(pilv::Cow<str>("a\n")), "\"a\\n\"");
}

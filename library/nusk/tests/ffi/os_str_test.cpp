/*
 * Checks strings that hold arbitrary bytes, in borrowed and owned form: how broken UTF-8 prints,
 * converts, compares and changes case, and how owned buffers pass between vector, string, path and
 * box. Text rules apply where the bytes are valid; other bytes are kept, escaped or replaced,
 * depending on the operation. The buffer tests follow one block by its address, so a hidden copy
 * shows up as a changed pointer.
 */
#include "nusk/ffi/os_str.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "nusk/convert.hpp"
#include "nusk/ffi/os_string.hpp"
#include "nusk/num.hpp"
#include "nusk/path/path_buf.hpp"
#include "render.hpp"

using namespace vesh::literals;
using namespace std::string_literals;
using nusk::ffi::OsStr;
using nusk::ffi::OsString;
using test_support::render;

namespace {

OsStr bytes(std::string_view s) { return OsStr(s); }

}  // namespace

TEST(OsStr, DebugQuotesTextAndShowsBrokenBytesInUpperCaseHex) {
  struct Case {
    // An owning string with an explicit length lets the last row begin with a NUL, which a plain
    // literal would end at.
    std::string bytes;
    const char* debug;
  };
  const Case cases[] = {
      {"a\xFF\n", R"("a\xFF\n")"},
      {"", R"("")"},
      {"tab\there \"q\" 'a' \\", R"("tab\there \"q\" \'a\' \\")"},
      {"\xE2\x82", R"("\xE2\x82")"},            // a cut-off sequence: both bytes
      {"h\xC3\xA9!", "\"h\xC3\xA9!\""},          // valid text stays
      {"\xCC\x81x", R"("\u{301}x")"},            // a combining mark on its own is escaped
      {std::string("\0\x7F", 2), R"("\u{0}\u{7f}")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.debug);
    EXPECT_EQ(render("{:?}"_f, bytes(c.bytes)), c.debug);
    OsString owned(bytes(c.bytes));
    EXPECT_EQ(render("{:?}"_f, owned), c.debug);
  }
}

TEST(OsStr, DisplayIsLossyAndPadsOnlyValidText) {
  // The literal is split because a hex escape takes in all hex digits that follow, and "b" is one.
  EXPECT_EQ(render("{}"_f, bytes("a\xFF" "b")), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(render("[{:>5}]"_f, OsStr("ab")), "[   ab]");
  // Width 5 puts three spaces before "ab", but text with a broken byte is written without padding.
  // The empty string counts as valid and is padded in full.
  EXPECT_EQ(render("[{:>5}]"_f, bytes("a\xFF")), "[a\xEF\xBF\xBD]");
  EXPECT_EQ(render("[{:>3}]"_f, OsStr()), "[   ]");
}

TEST(OsStr, TextConversions) {
  EXPECT_EQ(OsStr("héllo").to_str(), vesh::Some(vesh::str("héllo")));
  EXPECT_TRUE(bytes("\xFF").to_str().is_none());
  pilv::Cow<vesh::str> valid = OsStr("ok").to_string_lossy();
  // Valid text needs no replacement, so the result borrows the original bytes.
  EXPECT_TRUE(valid.is_borrowed());
  pilv::Cow<vesh::str> lossy = bytes("a\xFF").to_string_lossy();
  EXPECT_EQ(static_cast<vesh::str>(lossy), vesh::str("a\xEF\xBF\xBD"));

  // A string that is not UTF-8 comes back whole, bytes and all.
  auto back = OsString(bytes("x\xFFy")).into_string();
  ASSERT_TRUE(back.is_err());
  EXPECT_EQ(std::move(back).unwrap_err(), bytes("x\xFFy"));
  auto text = OsString(OsStr("fine")).into_string();
  EXPECT_EQ(std::move(text).unwrap(), "fine");

  // Parsing takes any text as it is and cannot fail.
  vesh::Result<OsString, nusk::convert::Infallible> parsed = nusk::parse<OsString>(" a=b \n");
  ASSERT_TRUE(parsed.is_ok());
  EXPECT_EQ(std::move(parsed).unwrap(), OsStr(" a=b \n"));
  EXPECT_EQ(nusk::parse<OsString>("").unwrap(), OsStr());
}

TEST(OsStr, ComparesBytesWithTextAndOwnedStrings) {
  OsString owned(OsStr("abc"));
  EXPECT_TRUE(owned == "abc");
  EXPECT_TRUE(OsStr("abc") == vesh::str("abc"));
  EXPECT_TRUE(owned == OsString(OsStr("abc")));
  EXPECT_FALSE(owned == "abd");
  EXPECT_TRUE(OsStr("ab") < OsStr("abc"));
  EXPECT_TRUE(bytes("\x7F") < bytes("\x80"));  // unsigned bytes
  EXPECT_TRUE(owned < OsStr("b"));
}

TEST(OsStr, AsciiCaseChangesLettersOnly) {
  OsStr mixed = bytes("aB\xC3\xA9z\xFF");
  EXPECT_EQ(mixed.to_ascii_uppercase(), bytes("AB\xC3\xA9Z\xFF"));
  EXPECT_EQ(mixed.to_ascii_lowercase(), bytes("ab\xC3\xA9z\xFF"));
  EXPECT_TRUE(mixed.eq_ignore_ascii_case(bytes("Ab\xC3\xA9Z\xFF")));
  EXPECT_FALSE(mixed.is_ascii());
  EXPECT_TRUE(OsStr("plain").is_ascii());
}

TEST(OsString, BuffersMoveWithoutCopying) {
  // Capacity 16 for four bytes is deliberate slack: if a step reallocated to fit, both the address
  // and the final capacity would give it away.
  pilv::Vec<vesh::u8> v = pilv::Vec<vesh::u8>::with_capacity(16);
  v.extend_from_slice(vesh::str("name").as_bytes());
  const vesh::u8* block = v.as_ptr();

  OsString s = OsString::from_vec(std::move(v));
  EXPECT_EQ(s.as_bytes().as_ptr(), block);
  nusk::path::PathBuf p(std::move(s));
  EXPECT_EQ(p.as_os_str().data(), block);
  OsString again = std::move(p).into_os_string();
  pilv::Vec<vesh::u8> out = std::move(again).into_vec();
  EXPECT_EQ(out.as_ptr(), block);
  EXPECT_EQ(out.capacity(), 16u);
}

TEST(OsString, PushAndCapacity) {
  OsString s = OsString::with_capacity(4);
  EXPECT_GE(s.capacity(), 4u);
  s.push("ab");
  // Source and destination are the same buffer. Two bytes plus two fit the capacity of at least 4,
  // so this tests self-appending without growth.
  s.push(s.as_os_str());  // its own bytes
  EXPECT_EQ(s, "abab");
  s.make_ascii_uppercase();
  EXPECT_EQ(s, "ABAB");
  s.clear();
  EXPECT_TRUE(s.is_empty());
  s.push("xyz");
  s.shrink_to_fit();
  // Clearing kept the old block, so it takes shrink_to_fit() to bring the capacity down to the
  // three bytes in use.
  EXPECT_EQ(s.capacity(), 3u);

  pilv::Box<OsStr> boxed = OsString(OsStr("boxed")).into_boxed_os_str();
  EXPECT_EQ(boxed.as_os_str(), "boxed");
  EXPECT_EQ(render("{:?}"_f, boxed), "\"boxed\"");
  pilv::Box<OsStr> empty;
  EXPECT_TRUE(empty.as_os_str().is_empty());
  EXPECT_EQ(std::move(boxed).into_os_string(), "boxed");
}

namespace {
// T decides whether the method is tried on a temporary or on a named object, so a deleted or
// missing rvalue overload makes the concept false.
template <class T>
concept AsOsStrOf = requires(T&& t) { static_cast<T&&>(t).as_os_str(); };
template <class T>
concept AsBytesOf = requires(T&& t) { static_cast<T&&>(t).as_bytes(); };
}  // namespace

TEST(OsString, BorrowsOfTemporariesDoNotCompile) {
  static_assert(!std::is_convertible_v<OsString&&, OsStr>);
  static_assert(std::is_convertible_v<const OsString&, OsStr>);
  static_assert(!AsOsStrOf<OsString> && AsOsStrOf<const OsString&>);
  static_assert(!AsBytesOf<OsString> && AsBytesOf<OsString&>);
}

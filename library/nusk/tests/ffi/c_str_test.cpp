/*
 * Exercises the owned and borrowed NUL-terminated strings: construction with its checks for
 * misplaced NULs, conversion to text, boxes and raw pointers, then comparison and Debug output.
 * Rejected input is followed into its error object, whose two printed forms are compared literally
 * and from which the original bytes are taken back. Inputs with embedded NULs are written as sv
 * literals, since a plain literal turned into a view ends at its first NUL. The closing test is
 * decided at compile time and has nothing to run.
 */
#include "nusk/ffi/c_str.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "nusk/error.hpp"
#include "nusk/ffi/c_string.hpp"
#include "nusk/ffi/into_string_error.hpp"
#include "nusk/ffi/nul_error.hpp"
#include "panic_regex.hpp"
#include "render.hpp"

using namespace vesh::literals;
using namespace std::string_view_literals;
using nusk::ffi::CStr;
using nusk::ffi::CString;
using nusk::ffi::FromBytesWithNulErrorKind;
using test_support::render;
using vesh::u8;

namespace {

// The length comes from the view, so embedded NULs count: bytes("\0"sv) is one byte long, while
// bytes("\0") would be empty. The slice borrows its argument, whose storage has to outlive it.
vesh::Slice<const u8> bytes(std::string_view s) {
  return vesh::Slice<const u8>(reinterpret_cast<const u8*>(s.data()), s.size());
}

pilv::Vec<u8> vec(std::string_view s) { return pilv::Vec<u8>::from(bytes(s)); }

}  // namespace

TEST(CString, NewAppendsTheNulInOneExactBlock) {
  CString empty = CString::new_("").unwrap();
  // Even the empty string holds one byte, its terminator, which is what lets strlen read from
  // as_ptr().
  EXPECT_EQ(empty.as_bytes_with_nul(), bytes("\0"sv));
  EXPECT_EQ(std::strlen(empty.as_ptr()), 0u);

  CString hello = CString::new_("hello"sv).unwrap();
  EXPECT_STREQ(hello.as_ptr(), "hello");
  EXPECT_EQ(hello.as_bytes(), bytes("hello"));
  pilv::Vec<u8> with_nul = std::move(hello).into_bytes_with_nul();
  // Five letters and the NUL make 6, and an equal capacity shows that the block has no spare room.
  EXPECT_EQ(with_nul.len(), 6u);
  EXPECT_EQ(with_nul.capacity(), 6u);

  // From a vector, which is taken rather than copied when it has room for
  // exactly the NUL.
  pilv::Vec<u8> v = pilv::Vec<u8>::with_capacity(4);
  // Three bytes in a capacity of four leave room for the NUL, so appending it needs no growth and
  // the address stays the same. The address has to be noted before the move below.
  v.extend_from_slice(bytes("abc"));
  const u8* block = v.as_ptr();
  CString taken = CString::new_(std::move(v)).unwrap();
  EXPECT_EQ(reinterpret_cast<const u8*>(taken.as_ptr()), block);
  CString default_made;
  EXPECT_EQ(default_made.as_bytes_with_nul(), bytes("\0"sv));
}

TEST(CString, InteriorNulIsRefusedWithItsPositionAndTheBytes) {
  auto r = CString::new_("abc\0def"sv);
  ASSERT_TRUE(r.is_err());
  // This reference points into r, so the error may be moved out of r only after the last use of e.
  const nusk::ffi::NulError& e = r.unwrap_err();
  EXPECT_EQ(e.nul_position(), 3u);
  EXPECT_EQ(render("{}"_f, e), "nul byte found in provided data at position: 3");
  // Debug prints the whole refused input, the bytes after the NUL included, not just the part
  // before position 3.
  EXPECT_EQ(render("{:?}"_f, e), "NulError(3, [97, 98, 99, 0, 100, 101, 102])");
  EXPECT_EQ(e.description(), "nul byte found in data");
  static_assert(nusk::error::Error<nusk::ffi::NulError>);
  EXPECT_EQ(std::move(r).unwrap_err().into_vec(), vec("abc\0def"sv));

  // A NUL in last place is refused too, since new_ appends its own; from_vec_with_nul is the
  // constructor that expects one.
  EXPECT_EQ(CString::new_(vec("\0"sv)).unwrap_err().nul_position(), 0u);
}

TEST(CString, NulErrorBecomesTheInvalidInputError) {
  // The return type has to be spelled out: it makes the early return in VORN_TRY convert the
  // NulError into an io error.
  auto make = []() -> nusk::io::Result<CString> {
    CString c = VORN_TRY(CString::new_("a\0"sv));
    return vesh::Ok(std::move(c));
  };
  nusk::io::Error e = make().unwrap_err();
  EXPECT_EQ(e.kind(), nusk::io::ErrorKind::InvalidInput);
  EXPECT_EQ(render("{}"_f, e), "data provided contains a nul byte");
}

TEST(CStr, FromBytesWithNul) {
  struct Case {
    std::string_view input;
    const char* display;  // nullptr: accepted
    const char* debug;
  };
  // The first NUL decides. In "ab\0\0" it sits at index 2, while the last byte is index 3, so it
  // counts as interior even though the input ends in a NUL. Empty input has no last byte and so
  // counts as unterminated.
  const Case cases[] = {
      {"ab\0"sv, nullptr, nullptr},
      {"\0"sv, nullptr, nullptr},
      {"ab\0\0"sv, "data provided contains an interior nul byte at byte pos 2",
       "FromBytesWithNulError { kind: InteriorNul(2) }"},
      {"a\0b\0"sv, "data provided contains an interior nul byte at byte pos 1",
       "FromBytesWithNulError { kind: InteriorNul(1) }"},
      {"ab"sv, "data provided is not nul terminated", "FromBytesWithNulError { kind: NotNulTerminated }"},
      {""sv, "data provided is not nul terminated", "FromBytesWithNulError { kind: NotNulTerminated }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input));
    auto r = CStr::from_bytes_with_nul(bytes(c.input));
    // Accepted rows leave the loop body here, because the unwrap_err() calls below need an error
    // to be present.
    if (c.display == nullptr) {
      ASSERT_TRUE(r.is_ok());
      EXPECT_EQ(r.unwrap().to_bytes_with_nul(), bytes(c.input));
      continue;
    }
    ASSERT_TRUE(r.is_err());
    EXPECT_EQ(render("{}"_f, r.unwrap_err()), c.display);
    EXPECT_EQ(render("{:?}"_f, r.unwrap_err()), c.debug);
  }
  EXPECT_EQ(CStr::from_bytes_with_nul(bytes("ab\0\0"sv)).unwrap_err().description(),
            "data provided contains an interior nul byte");
}

TEST(CString, FromVecWithNul) {
  CString ok = CString::from_vec_with_nul(vec("hi\0"sv)).unwrap();
  EXPECT_STREQ(ok.as_ptr(), "hi");

  auto interior = CString::from_vec_with_nul(vec("a\0b\0"sv));
  ASSERT_TRUE(interior.is_err());
  EXPECT_EQ(interior.unwrap_err().kind(), FromBytesWithNulErrorKind::InteriorNul(1));
  // The owned form says "at pos" where the borrowed form says "at byte pos"; the two texts are
  // separate and have to be changed separately.
  EXPECT_EQ(render("{}"_f, interior.unwrap_err()), "data provided contains an interior nul byte at pos 1");
  EXPECT_EQ(render("{:?}"_f, interior.unwrap_err()),
            "FromVecWithNulError { error_kind: InteriorNul(1), bytes: [97, 0, 98, 0] }");
  // The failed conversion gives the vector back whole, both NULs included, so a caller loses
  // nothing by trying.
  EXPECT_EQ(std::move(interior).unwrap_err().into_bytes(), vec("a\0b\0"sv));

  auto unterminated = CString::from_vec_with_nul(vec("ab"));
  EXPECT_EQ(render("{}"_f, unterminated.unwrap_err()), "data provided is not nul terminated");
  EXPECT_EQ(render("{:?}"_f, unterminated.unwrap_err()),
            "FromVecWithNulError { error_kind: NotNulTerminated, bytes: [97, 98] }");

  // The vector carries no NUL of its own, so the comparison below depends on the constructor
  // having added one.
  CString unchecked = CString::from_vec_unchecked(vec("raw"));
  EXPECT_STREQ(unchecked.as_ptr(), "raw");
}

TEST(CString, IntoStringGivesTheCStringBackWhenNotUtf8) {
  EXPECT_EQ(CString::new_("text").unwrap().into_string().unwrap(), "text");

  // The byte 0xFF never occurs in UTF-8, so the valid prefix is the single "a": valid_up_to is 1
  // and the faulty sequence is one byte long.
  auto r = CString::new_("a\xFF"sv).unwrap().into_string();
  ASSERT_TRUE(r.is_err());
  const nusk::ffi::IntoStringError& e = r.unwrap_err();
  EXPECT_EQ(render("{}"_f, e), "C string contained non-utf8 bytes");
  EXPECT_EQ(render("{:?}"_f, e),
            R"(IntoStringError { inner: "a\xff", error: Utf8Error { valid_up_to: 1, error_len: Some(1) } })");
  EXPECT_EQ(e.utf8_error().valid_up_to(), 1u);
  ASSERT_TRUE(e.source().is_some());
  EXPECT_EQ(e.source()->description(), "invalid utf-8: corrupt contents");
  // The error owns the string, so moving out of it ends the use of e above.
  CString back = std::move(r).unwrap_err().into_cstring();
  EXPECT_EQ(back.as_bytes(), bytes("a\xFF"));
}

TEST(CString, RawPointerRoundTrip) {
  // From into_raw() until from_raw() the bare pointer is the sole handle on the block; without the
  // second call the block would leak.
  char* raw = CString::new_("kept by C").unwrap().into_raw();
  EXPECT_STREQ(raw, "kept by C");
  CString back = CString::from_raw(raw);
  EXPECT_EQ(back.as_bytes(), bytes("kept by C"));
  EXPECT_EQ(std::move(back).into_bytes(), vec("kept by C"));
}

TEST(CStr, DebugEscapesEachByte) {
  struct Case {
    std::string_view input;
    const char* debug;
  };
  // Bytes are escaped one by one with no decoding: C3 A9 is valid UTF-8 for one letter, yet prints
  // as two lower-case hex escapes.
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"\t\r\n", R"("\t\r\n")"},
      {"'\"\\", R"("\'\"\\")"},
      {"\x01\x7F\xFF\xC3\xA9", R"("\x01\x7f\xff\xc3\xa9")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.debug);
    CString s = CString::new_(c.input).unwrap();
    EXPECT_EQ(render("{:?}"_f, s), c.debug);
    EXPECT_EQ(render("{:?}"_f, s.as_c_str()), c.debug);
  }
}

TEST(CStr, SliceFromKeepsTheNul) {
  CStr abc = CStr::from_bytes_with_nul(bytes("abc\0"sv)).unwrap();
  // Offsets count from the front and the terminator always stays: 1 leaves "bc" and 3 leaves just
  // the NUL, a valid empty string. The bound is the length with the NUL, 4, so offset 4 would
  // leave no terminator and panics.
  EXPECT_EQ(abc.slice_from(1).to_bytes(), bytes("bc"));
  CStr rest = abc.slice_from(3);
  EXPECT_EQ(rest.to_bytes_with_nul(), bytes("\0"sv));
  EXPECT_DEATH((void)abc.slice_from(4),
               test_support::panic_regex("index out of bounds: the len is 4 but the index is 4"));
}

TEST(CStr, EqualityAndOrderIgnoreTheNul) {
  CStr a = CStr::from_ptr("a");
  CStr ab = CStr::from_ptr("ab");
  // As a signed char 0xFF would be -1 and sort before "a"; it is here to tell the two orderings
  // apart.
  CStr high = CStr::from_bytes_with_nul(bytes("\xFF\0"sv)).unwrap();
  EXPECT_TRUE(a < ab);
  EXPECT_TRUE(ab < high);  // unsigned bytes
  CString owned_a = CString::new_("a").unwrap();
  EXPECT_TRUE(a == owned_a.as_c_str());
  EXPECT_FALSE(a == ab);
  EXPECT_TRUE(CStr() == CStr::from_ptr(""));
}

TEST(CStr, ConversionsToTextAndOwned) {
  CStr s = CStr::from_ptr("h\xC3\xA9");
  EXPECT_EQ(s.to_str().unwrap(), vesh::str("h\xC3\xA9"));
  CStr bad = CStr::from_ptr("\xFF");
  EXPECT_TRUE(bad.to_str().is_err());
  // The three expected bytes are U+FFFD, the replacement character, in UTF-8.
  EXPECT_TRUE(bad.to_string_lossy() == vesh::str("\xEF\xBF\xBD"));

  CString target = CString::new_("old").unwrap();
  const char* block = target.as_ptr();
  CStr::from_ptr("new").clone_into(target);  // same length: the block is reused
  EXPECT_EQ(target.as_ptr(), block);
  EXPECT_STREQ(target.as_ptr(), "new");
  // Six letters do not fit the block made for three, so from here the address in block is no
  // longer compared.
  CStr::from_ptr("longer").clone_into(target);
  EXPECT_STREQ(target.as_ptr(), "longer");

  CString copy = target;
  EXPECT_EQ(copy, target);
  // Equal contents at different addresses show that a copy has a block of its own.
  EXPECT_NE(copy.as_ptr(), target.as_ptr());
  pilv::Box<CStr> boxed = std::move(copy).into_boxed_c_str();
  EXPECT_STREQ(boxed.as_c_str().as_ptr(), "longer");
  CString unboxed = std::move(boxed).into_c_string();
  EXPECT_STREQ(unboxed.as_ptr(), "longer");
  // A default box stands for the empty string rather than for a null pointer.
  pilv::Box<CStr> empty;
  EXPECT_EQ(empty.as_c_str(), CStr());
}

namespace {
// The cast restores the value category named by T: plain CString is tried as a temporary and
// CString& as a named object. That makes the concept tell apart overloads that differ in their
// reference qualifier.
template <class T>
concept AsPtrOf = requires(T&& t) { static_cast<T&&>(t).as_ptr(); };
template <class T>
concept AsCStrOf = requires(T&& t) { static_cast<T&&>(t).as_c_str(); };
}  // namespace

TEST(CString, BorrowsOfTemporariesDoNotCompile) {
  // CString::new_(s).unwrap().as_ptr() would point into a freed block.
  static_assert(!AsPtrOf<CString> && AsPtrOf<const CString&>);
  static_assert(!AsCStrOf<CString> && AsCStrOf<CString&>);
  // The implicit conversion needs the same restriction as the named methods, or a temporary could
  // still turn into a dangling CStr.
  static_assert(!std::is_convertible_v<CString&&, CStr>);
  static_assert(std::is_convertible_v<const CString&, CStr>);
}

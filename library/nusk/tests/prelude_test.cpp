// The face programs see: the names under nusk:: are the lower layers' own
// entities (a value made by library code under one name is the same type
// under the other), a program that opens the whole namespace meets no
// ambiguity, and a type implements a formatting trait through the face's
// name of it.

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "nusk/alloc.hpp"
#include "nusk/any.hpp"
#include "nusk/ascii.hpp"
#include "nusk/iter.hpp"
#include "nusk/prelude.hpp"
#include "nusk/unicode.hpp"

using namespace nusk::literals;

namespace {

template <class A, class B>
constexpr bool same = std::is_same_v<A, B>;

static_assert(same<nusk::usize, vesh::usize> && same<nusk::i128, vesh::i128> && same<nusk::Unit, vesh::Unit>);
static_assert(same<nusk::Option<int>, vesh::Option<int>> && same<nusk::Result<int, char>, vesh::Result<int, char>>);
static_assert(same<nusk::str, vesh::str> && same<nusk::Slice<const int>, vesh::Slice<const int>>);
static_assert(same<nusk::String, pilv::String> && same<nusk::Vec<int>, pilv::Vec<int>>);
static_assert(same<nusk::Box<int[]>, pilv::Box<int[]>> && same<nusk::AnyBox, pilv::AnyBox>);
static_assert(same<nusk::Arc<int>, pilv::sync::Arc<int>> && same<nusk::sync::Weak<int>, pilv::Weak<int>>);
static_assert(same<nusk::Cow<nusk::str>, pilv::Cow<vesh::str>> && same<nusk::TryReserveError, pilv::TryReserveError>);
static_assert(same<nusk::fmt::Formatter, vesh::fmt::Formatter> && same<nusk::fmt::Result, vesh::fmt::Result>);
static_assert(same<nusk::time::Duration, vesh::time::Duration> && same<nusk::alloc::Layout, vesh::alloc::Layout>);
static_assert(same<nusk::str_::Utf8Error, vesh::str_::Utf8Error> && same<nusk::string::Drain, pilv::string::Drain>);
static_assert(same<nusk::panic::Location, vesh::panic::Location> && same<nusk::any::TypeId, vesh::any::TypeId>);
static_assert(same<decltype(nusk::fmt::format("{}"_f, 1)), nusk::String>);

struct Celsius {
  int degrees;
};

// A program that opens the whole namespace, as `using namespace std;` does.
std::string everything_in_scope() {
  using namespace nusk;
  Vec<String> words;
  words.push(fmt::format("{:?}"_f, time::Duration::from_millis(1500)));
  words.push(format("{:?}"_f, Option<str>(Some(str("a")))));
  words.push(String(str_::to_uppercase("straße")));
  Result<u8, fmt::Error> r = Ok(u8{7});
  words.push(format("{:?}"_f, r));
  slice::sort(words);
  String all;
  for (const String& w : words) {
    all.push_str(w);
    all.push(U' ');
  }
  return std::string(all.as_str().data(), all.len());
}

}  // namespace

// Specialised under the face's name, outside any namespace.
template <>
struct nusk::fmt::Display<Celsius> {
  static nusk::fmt::Result fmt(const Celsius& c, nusk::fmt::Formatter& f) {
    return nusk::fmt::write(f, "{}°C"_f, c.degrees);
  }
};

TEST(Prelude, FaceNamesWorkTogether) {
  EXPECT_EQ(everything_in_scope(), "1.5s Ok(7) STRASSE Some(\"a\") ");
  nusk::String s = nusk::format("[{}]"_f, Celsius{21});
  EXPECT_EQ(s, "[21°C]");
  // Generic code reaches the specialisation through either name.
  auto show = [](const auto& value) { return nusk::fmt::format("{}"_f, value); };
  EXPECT_EQ(show(Celsius{-3}), "-3°C");
  static_assert(vesh::fmt::Implements<vesh::fmt::Display, Celsius>);
}

/*
 * Pins the exact Debug text of slices, arrays, options, results, pairs and tuples, both compact
 * and pretty, and the text of panic locations and panic info. The local debug helper turns one
 * value into a string, and its pretty argument switches on the ALTERNATE flag. The static
 * assertions cover the opposite case during compilation: a container has no Debug when one of its
 * content types lacks it.
 */
#include "vesh/fmt/compound_impls.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

#include "test_sink.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/panic/panic_info.hpp"

using namespace vesh;
using fmt::Formatter;

namespace {

// Writes its bare integer, so whatever else stands in an expected string comes from the container
// around it.
struct N {
  int v;
  fmt::Result debug(Formatter& f) const { return fmt::Display<int>::fmt(v, f); }
};

// Must stay without a debug member, because the negative static assertions below rest on that.
struct NoDebug {};

template <class T>
std::string debug(const T& value, bool pretty = false) {
  return test_support::format_with<fmt::Debug>(
      value, [&](Formatter& f) { f.set_flags(pretty ? u32{fmt::ALTERNATE} : u32{0}); });
}

TEST(CompoundDebug, Forms) {
  N xs[] = {{1}, {2}};
  N one{5};
  Option<N> none = None;
  // Refers to the local named one, which therefore has to outlive it. The 5 distinguishes this
  // case from the values used elsewhere in the table.
  Option<const N&> some_ref(one);
  Result<N, N> ok = Ok(N{1});
  Result<N, N> err = Err(N{2});
  Result<void, N> unit_ok = Ok();
  // Six of the eight bytes are zero. The expected text stops at the first of them instead of
  // listing the array's elements.
  char text[8] = "ab";
  struct Case {
    const char* label;
    std::string compact;
    std::string pretty;
    const char* expected_compact;
    const char* expected_pretty;
  };
  // Both renderings are made while the table is built, and the loop merely compares them. Empty
  // containers stay on one line even when pretty, and nesting adds four spaces per level, as Some
  // of Some shows. The one-element tuple keeps its comma in compact form, "(1,)", while a pair
  // gets no trailing comma.
  const Case cases[] = {
      {"slice", debug(Slice<N>(xs)), debug(Slice<N>(xs), true), "[1, 2]", "[\n    1,\n    2,\n]"},
      {"shared slice", debug(Slice<const N>(xs)), debug(Slice<const N>(xs), true), "[1, 2]", "[\n    1,\n    2,\n]"},
      {"empty slice", debug(Slice<const N>()), debug(Slice<const N>(), true), "[]", "[]"},
      {"array", debug(xs), debug(xs, true), "[1, 2]", "[\n    1,\n    2,\n]"},
      // Character arrays stay text.
      {"char array", debug(text), debug(text, true), "\"ab\"", "\"ab\""},
      {"None", debug(none), debug(none, true), "None", "None"},
      {"Some", debug(Some(N{3})), debug(Some(N{3}), true), "Some(3)", "Some(\n    3,\n)"},
      {"Some of a reference", debug(some_ref), debug(some_ref, true), "Some(5)", "Some(\n    5,\n)"},
      {"Some of Some", debug(Some(Some(N{3}))), debug(Some(Some(N{3})), true), "Some(Some(3))",
       "Some(\n    Some(\n        3,\n    ),\n)"},
      {"Ok", debug(ok), debug(ok, true), "Ok(1)", "Ok(\n    1,\n)"},
      {"Err", debug(err), debug(err, true), "Err(2)", "Err(\n    2,\n)"},
      {"Ok of nothing", debug(unit_ok), debug(unit_ok, true), "Ok(())", "Ok(\n    (),\n)"},
      {"pair", debug(std::pair(N{1}, str("a"))), debug(std::pair(N{1}, str("a")), true), "(1, \"a\")",
       "(\n    1,\n    \"a\",\n)"},
      {"tuple", debug(std::tuple(N{1}, true)), debug(std::tuple(N{1}, true), true), "(1, true)",
       "(\n    1,\n    true,\n)"},
      {"one-element tuple", debug(std::tuple(N{1})), debug(std::tuple(N{1}), true), "(1,)", "(\n    1,\n)"},
      {"empty tuple", debug(std::tuple<>()), debug(std::tuple<>(), true), "()", "()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.compact, c.expected_compact);
    EXPECT_EQ(c.pretty, c.expected_pretty);
  }
}

// The forms exist only for contents with Debug, so generic code can ask.
static_assert(fmt::Implements<fmt::Debug, Option<N>>);
static_assert(!fmt::Implements<fmt::Debug, Option<NoDebug>>);
static_assert(!fmt::Implements<fmt::Debug, Slice<const NoDebug>>);
static_assert(!fmt::Implements<fmt::Debug, NoDebug[2]>);
// In the last three assertions N does have Debug, so a single content type without it is enough to
// withdraw the form.
static_assert(!fmt::Implements<fmt::Debug, Result<N, NoDebug>>);
static_assert(!fmt::Implements<fmt::Debug, std::pair<N, NoDebug>>);
static_assert(!fmt::Implements<fmt::Debug, std::tuple<N, NoDebug>>);

// Map entries as pairs or as two-element tuples.
TEST(CompoundDebug, MapEntriesFromTupleLikeValues) {
  // A local type with a debug member is used to reach a Formatter, from which the map builder is
  // obtained. The first tuple element becomes the key and the second the value, so {N{1}, "a"}
  // gives 1: "a".
  struct Entries {
    fmt::Result debug(Formatter& f) const {
      const std::tuple<N, str> kv[] = {{N{1}, "a"}, {N{2}, "b"}};
      return f.debug_map().entries(kv).finish();
    }
  };
  EXPECT_EQ(debug(Entries{}), "{1: \"a\", 2: \"b\"}");
}

TEST(LocationFormat, DisplayAndDebug) {
  panic::Location loc = panic::Location::internal_constructor("src/main.vn", 12, 5);
  // The text is 16 characters long, so the width of 30 in the second check would add 14 fill
  // characters if it were applied.
  EXPECT_EQ(test_support::format_with<fmt::Display>(loc, [](Formatter&) {}), "src/main.vn:12:5");
  // The placeholder's options do not reach its parts.
  EXPECT_EQ(test_support::format_with<fmt::Display>(loc, [](Formatter& f) { f.set_width(usize{30}); }),
            "src/main.vn:12:5");
  EXPECT_EQ(debug(loc), "Location { file: \"src/main.vn\", line: 12, col: 5 }");
  EXPECT_EQ(debug(loc, true), "Location {\n    file: \"src/main.vn\",\n    line: 12,\n    col: 5,\n}");
}

TEST(PanicInfoFormat, Debug) {
  panic::Location loc = panic::Location::internal_constructor("src/main.vn", 12, 5);
  const str pieces[] = {"boom"};
  const fmt::Arguments message = fmt::Arguments::new_const(pieces);
  // Message and location are passed by address, so both locals must live through the call. The
  // message appears as boom without quotes, since it is formatted text and not a string value.
  EXPECT_EQ(debug(panic::PanicInfo(&message, &loc)),
            "PanicInfo { payload: Any { .. }, message: Some(boom), location: Location { file: \"src/main.vn\", "
            "line: 12, col: 5 } }");
  // A null message pointer is a valid input and shows as None. Searching for that fragment avoids
  // repeating the rest of the text.
  EXPECT_NE(debug(panic::PanicInfo(nullptr, &loc)).find("message: None, "), std::string::npos);
}

}  // namespace

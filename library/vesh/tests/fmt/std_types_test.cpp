// Standard-library types format with {} and {:?} without code of the
// user's: text and paths as text (never trusted to be UTF-8), durations as
// count and unit, and in Debug optionals, tuples and ranges as the library's
// own forms.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <deque>
#include <filesystem>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "test_sink.hpp"
#include "vesh/fmt/format_args.hpp"

using namespace vesh;
using namespace vesh::literals;
using test_support::StringSink;

namespace {

// Formats into a fresh sink and returns its text. A write error is reported as a test failure but
// does not stop the call, so the caller still gets what was written up to then.
template <fmt::FixedString S, class... Args>
std::string render(const fmt::FormatString<S>& fs, const Args&... args) {
  StringSink sink;
  EXPECT_TRUE(fmt::write(sink, fs, args...).is_ok());
  return sink.text;
}

// Has neither Display nor Debug, for the checks below that a container is only as printable as its
// parts.
struct NoTraits {};

// A type with its own Debug keeps it, whatever shape it also has.
struct OwnDebug : std::vector<int> {
  // The base class alone would print an empty list as [], so the text "mine" proves that this
  // method was chosen over the range form.
  fmt::Result debug(fmt::Formatter& f) const { return f.write_str("mine"); }
};

}  // namespace

// Width and precision count characters: café is five bytes but four characters, so width 6 adds
// two spaces. A byte that is not UTF-8 counts as one character too, which leaves one space for x,
// the replacement and y in width 4. Display shows such a byte as U+FFFD, whereas Debug keeps its
// value as an escape such as \xe9.
TEST(StdTypes, TextAndPaths) {
  const std::string text = "caf\xc3\xa9";
  const std::string_view broken = "x\xffy";
  const std::filesystem::path path = "/tmp/a b";
  const std::filesystem::path latin1 = "/tmp/caf\xe9";
  struct Case {
    std::string got, want;
  };
  const Case cases[] = {
      {render("{}|{:?}|{:>6}|{:.2}"_f, text, text, text, text), "café|\"café\"|  café|ca"},
      {render("{}|{:?}|{:<4}|"_f, broken, broken, broken), "x\xEF\xBF\xBDy|\"x\\xffy\"|x\xEF\xBF\xBDy |"},
      {render("{}|{:?}"_f, path, path), "/tmp/a b|\"/tmp/a b\""},
      {render("{}|{:?}"_f, latin1, latin1), "/tmp/caf\xEF\xBF\xBD|\"/tmp/caf\\xe9\""},
      {render("{:?}"_f, std::string("q\"\n")), "\"q\\\"\\n\""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// A period with a known unit gets its suffix, as 86400 seconds gives d. Others show the ratio in
// brackets before s, without the denominator when it is 1: 3/7 gives [3/7]s and 90 gives [90]s.
// Padding treats the whole as one text, so 42ms is four characters and gets three spaces in width
// 7.
TEST(StdTypes, DurationsAreCountAndUnit) {
  using namespace std::chrono;
  struct Case {
    std::string got, want;
  };
  const Case cases[] = {
      {render("{}"_f, milliseconds(42)), "42ms"},
      {render("{:?}"_f, seconds(-3)), "-3s"},
      {render("{} {} {} {}"_f, nanoseconds(1), microseconds(2), minutes(3), hours(4)), "1ns 2\xC2\xB5s 3min 4h"},
      {render("{}"_f, duration<int, std::ratio<86400>>(5)), "5d"},
      {render("{} {}"_f, duration<int, std::ratio<3, 7>>(5), duration<long, std::ratio<90>>(2)), "5[3/7]s 2[90]s"},
      // A width pads count and unit together, as text; the sign goes first.
      {render("[{:>7}|{:<6}|{:^7}]"_f, milliseconds(42), seconds(1), minutes(-2)), "[   42ms|1s    | -2min ]"},
      {render("[{:+}|{:*>6}]"_f, seconds(5), seconds(5)), "[+5s|****5s]"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// A tuple of one keeps a comma, (1,), which tells it from a value in parentheses. The set prints
// in its own sorted order, not the order given. The unordered map holds a single entry because the
// order of several would not be fixed. In the {:#?} form each level indents by four spaces and
// each element ends in a comma, but an empty list stays [] on one line.
TEST(StdTypes, DebugOfOptionalsTuplesAndRanges) {
  const std::vector<int> v = {1, 2, 3};
  struct Case {
    std::string got, want;
  };
  const Case cases[] = {
      {render("{:?} {:?}"_f, std::optional<int>(), std::optional<int>(4)), "None Some(4)"},
      {render("{:?}"_f, std::pair(1, std::string("a"))), "(1, \"a\")"},
      {render("{:?} {:?} {:?}"_f, std::tuple(1, 'c', true), std::tuple(1), std::tuple<>()), "(1, 'c', true) (1,) ()"},
      {render("{:?} {:?}"_f, v, std::span<const int>(v)), "[1, 2, 3] [1, 2, 3]"},
      {render("{:?} {:?}"_f, std::array<int, 2>{4, 5}, std::vector<int>()), "[4, 5] []"},
      {render("{:?} {:?}"_f, std::list<std::string>{"x"}, std::deque<char>{'y'}), "[\"x\"] ['y']"},
      {render("{:?}"_f, std::vector<bool>{true, false}), "[true, false]"},
      {render("{:?} {:?}"_f, std::set<int>{2, 1}, std::map<int, std::string>{{1, "one"}, {2, "two"}}),
       "{1, 2} {1: \"one\", 2: \"two\"}"},
      {render("{:?}"_f, std::unordered_map<int, int>{{7, 8}}), "{7: 8}"},
      {render("{:?}"_f, std::vector<std::optional<std::pair<int, std::string_view>>>{std::pair(1, "a"), {}}),
       "[Some((1, \"a\")), None]"},
      {render("{:#?}"_f, std::vector<std::vector<int>>{{1}, {}}), "[\n    [\n        1,\n    ],\n    [],\n]"},
      {render("{:?}"_f, OwnDebug{}), "mine"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// Shapes without a plain meaning, or with parts lacking the trait, have
// none.
static_assert(!fmt::Implements<fmt::Display, std::vector<int>>);
// int has Display itself, so it is the wrapper that lacks it.
static_assert(!fmt::Implements<fmt::Display, std::optional<int>>);
// Containers have Debug only when their contents do; in the tuple and the map below, one part
// without it is enough to rule out the whole.
static_assert(!fmt::Implements<fmt::Debug, std::vector<NoTraits>>);
static_assert(!fmt::Implements<fmt::Debug, std::optional<NoTraits>>);
static_assert(!fmt::Implements<fmt::Debug, std::tuple<int, NoTraits>>);
static_assert(!fmt::Implements<fmt::Debug, std::map<int, NoTraits>>);
// The rule also works inwards: the map has Debug because int, the vector and the strings inside it
// do.
static_assert(fmt::Implements<fmt::Debug, std::map<int, std::vector<std::string>>>);

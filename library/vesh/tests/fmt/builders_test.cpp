/*
 * Checks the text, error handling and misuse panics of the Debug builders, and the indentation
 * that the pad adapter adds. One table pairs chains of builder calls with their compact and pretty
 * text; it is run first for the text itself and then against sinks that fail after every possible
 * length. Small value types supply the fields, and Shape wraps a chain so that options set from
 * outside reach the builder through the formatter. Further tests drive the adapter directly, to
 * see its line state, and the map builder, which requires keys and values to alternate.
 */
#include "vesh/fmt/builders.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

#include "test_sink.hpp"
#include "vesh/fmt/num.hpp"

using namespace vesh;
using fmt::Formatter;
using test_support::FailingSink;
using test_support::StringSink;

namespace {

// A copy would carry written fields or a pending key past the point where
// the output has left them behind; a builder still moves.
template <class... B>
constexpr bool move_only = ((std::is_move_constructible_v<B> && !std::is_copy_constructible_v<B> &&
                             !std::is_copy_assignable_v<B>) && ...);
static_assert(move_only<fmt::builders::DebugStruct, fmt::builders::DebugTuple, fmt::builders::DebugList,
                        fmt::builders::DebugSet, fmt::builders::DebugMap>);

// A number whose Debug form is its Display form, so that it honours width.
struct N {
  int v;
  fmt::Result debug(Formatter& f) const { return fmt::Display<int>::fmt(v, f); }
};

// Debug output that a test builds by hand.
struct Shape {
  // A plain function pointer, so the lambdas in the tables must capture nothing; whatever a chain
  // formats has to be created inside it.
  fmt::Result (*build)(Formatter& f);
  fmt::Result debug(Formatter& f) const { return build(f); }
};

// Debug that writes a raw line feed, as a Display form of multi-line text
// would.
struct TwoLines {
  fmt::Result debug(Formatter& f) const { return f.write_str("x\ny"); }
};

// A record with one field, for nesting.
struct Rec {
  // The pretty form takes three lines, so an outer builder has to indent lines that an inner one
  // produced.
  fmt::Result debug(Formatter& f) const { return f.debug_struct("Rec").field("a", N{1}).finish(); }
};

// The options are set before the chain runs, because the builders take them from the formatter. A
// width left at None gives unpadded values.
std::string debug(const Shape& s, bool pretty, Option<usize> width = None) {
  return test_support::format_with<fmt::Debug>(s, [&](Formatter& f) {
    f.set_flags(pretty ? u32{fmt::ALTERNATE} : u32{0});
    f.set_width(width);
  });
}

struct ShapeCase {
  const char* label;
  fmt::Result (*build)(Formatter& f);
  const char* compact;
  const char* pretty;
};

// The texts must be exact, since the sink error test also derives its budgets from their lengths.
// A name without fields prints without brackets, and an unnamed tuple of one field keeps its comma
// in compact form, as in (1,), unlike a named one. The chains run many times, so each run must
// give the same output.
const ShapeCase SHAPES[] = {
    {"struct, two fields",
     [](Formatter& f) { return f.debug_struct("Name").field("a", N{1}).field("b", N{2}).finish(); },
     "Name { a: 1, b: 2 }", "Name {\n    a: 1,\n    b: 2,\n}"},
    {"struct, no fields", [](Formatter& f) { return f.debug_struct("Name").finish(); }, "Name", "Name"},
    {"struct, non-exhaustive, one field",
     [](Formatter& f) { return f.debug_struct("Name").field("a", N{1}).finish_non_exhaustive(); },
     "Name { a: 1, .. }", "Name {\n    a: 1,\n    ..\n}"},
    {"struct, non-exhaustive, no fields", [](Formatter& f) { return f.debug_struct("Name").finish_non_exhaustive(); },
     "Name { .. }", "Name {\n    ..\n}"},
    {"tuple, two fields", [](Formatter& f) { return f.debug_tuple("Name").field(N{1}).field(N{2}).finish(); },
     "Name(1, 2)", "Name(\n    1,\n    2,\n)"},
    {"named tuple, one field", [](Formatter& f) { return f.debug_tuple("Name").field(N{1}).finish(); }, "Name(1)",
     "Name(\n    1,\n)"},
    {"unnamed tuple, one field", [](Formatter& f) { return f.debug_tuple("").field(N{1}).finish(); }, "(1,)",
     "(\n    1,\n)"},
    {"unnamed tuple, two fields", [](Formatter& f) { return f.debug_tuple("").field(N{1}).field(N{2}).finish(); },
     "(1, 2)", "(\n    1,\n    2,\n)"},
    {"tuple, no fields", [](Formatter& f) { return f.debug_tuple("Name").finish(); }, "Name", "Name"},
    {"list", [](Formatter& f) { return f.debug_list().entry(N{1}).entry(N{2}).finish(); }, "[1, 2]",
     "[\n    1,\n    2,\n]"},
    {"list from a range",
     [](Formatter& f) {
       // The named array outlives the whole chain, so its elements can be read at any point up to
       // the end of finish.
       const N xs[] = {{1}, {2}};
       return f.debug_list().entries(xs).finish();
     },
     "[1, 2]", "[\n    1,\n    2,\n]"},
    {"empty list", [](Formatter& f) { return f.debug_list().finish(); }, "[]", "[]"},
    {"set", [](Formatter& f) { return f.debug_set().entry(N{1}).entry(N{2}).finish(); }, "{1, 2}",
     "{\n    1,\n    2,\n}"},
    {"empty set", [](Formatter& f) { return f.debug_set().finish(); }, "{}", "{}"},
    {"map", [](Formatter& f) { return f.debug_map().entry(N{1}, N{2}).entry(N{3}, N{4}).finish(); },
     "{1: 2, 3: 4}", "{\n    1: 2,\n    3: 4,\n}"},
    {"map, key and value apart",
     [](Formatter& f) { return f.debug_map().key(N{1}).value(N{2}).key(N{3}).value(N{4}).finish(); },
     "{1: 2, 3: 4}", "{\n    1: 2,\n    3: 4,\n}"},
    {"map from pairs",
     [](Formatter& f) {
       const std::pair<N, N> kv[] = {{{1}, {2}}, {{3}, {4}}};
       return f.debug_map().entries(kv).finish();
     },
     "{1: 2, 3: 4}", "{\n    1: 2,\n    3: 4,\n}"},
    {"empty map", [](Formatter& f) { return f.debug_map().finish(); }, "{}", "{}"},
    {"record in a list", [](Formatter& f) { return f.debug_list().entry(Rec{}).entry(Rec{}).finish(); },
     "[Rec { a: 1 }, Rec { a: 1 }]", "[\n    Rec {\n        a: 1,\n    },\n    Rec {\n        a: 1,\n    },\n]"},
    // The value continues the key's line, and its own lines are indented.
    {"record as a map value", [](Formatter& f) { return f.debug_map().entry(N{1}, Rec{}).finish(); },
     "{1: Rec { a: 1 }}", "{\n    1: Rec {\n        a: 1,\n    },\n}"},
    {"raw line feed in a list", [](Formatter& f) { return f.debug_list().entry(TwoLines{}).finish(); }, "[x\ny]",
     "[\n    x\n    y,\n]"},
    // Text Debug escapes the line feed, so the adapter never sees one.
    {"text with a line feed in a list", [](Formatter& f) { return f.debug_list().entry(str("a\nb")).finish(); },
     "[\"a\\nb\"]", "[\n    \"a\\nb\",\n]"},
    {"erased value",
     [](Formatter& f) {
       N n{7};
       return f.debug_tuple("T").field(fmt::argument<fmt::Debug>(n)).finish();
     },
     "T(7)", "T(\n    7,\n)"},
};

TEST(Builders, Shapes) {
  for (const ShapeCase& c : SHAPES) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(debug(Shape{c.build}, false), c.compact);
    EXPECT_EQ(debug(Shape{c.build}, true), c.pretty);
  }
}

// Every builder stops at the first failed write, writes nothing after it and
// returns the error from finish, whichever write it was.
TEST(Builders, SinkErrorStopsOutputAndIsReturned) {
  for (const ShapeCase& c : SHAPES) {
    for (bool pretty : {false, true}) {
      std::string full = pretty ? c.pretty : c.compact;
      // The budget is the number of characters the sink accepts. For [1, 2], six characters long,
      // budgets 0 to 5 must end in an error and 6 must succeed, so the failure falls in turn on
      // brackets, values and separators.
      for (usize budget = 0; budget <= full.size(); ++budget) {
        SCOPED_TRACE(std::string(c.label) + (pretty ? " pretty" : " compact") + ", budget " + std::to_string(budget));
        FailingSink sink{budget, {}};
        Formatter f{fmt::WriteRef(sink)};
        f.set_flags(pretty ? u32{fmt::ALTERNATE} : u32{0});
        bool failed = c.build(f).is_err();
        // What was accepted must be a prefix of the full text. Output that resumed after a refused
        // write would leave a gap and break the match.
        EXPECT_EQ(full.compare(0, sink.text.size(), sink.text), 0) << "written: " << sink.text;
        EXPECT_EQ(failed, budget < full.size() && !full.empty());
      }
    }
  }
}

// A width on the outer formatter pads each value by itself, map keys included, but not names,
// brackets or separators. With width 5, 1 gets four spaces and 22 gets three; in pretty form the
// indentation comes on top, so 1 stands after eight spaces.
TEST(Builders, OuterOptionsReachTheValues) {
  struct Case {
    const char* label;
    fmt::Result (*build)(Formatter& f);
    const char* compact;
    const char* pretty;
  };
  const Case cases[] = {
      {"struct", [](Formatter& f) { return f.debug_struct("Name").field("a", N{1}).finish(); }, "Name { a:     1 }",
       "Name {\n    a:     1,\n}"},
      {"tuple", [](Formatter& f) { return f.debug_tuple("").field(N{1}).finish(); }, "(    1,)", "(\n        1,\n)"},
      {"list", [](Formatter& f) { return f.debug_list().entry(N{1}).entry(N{22}).finish(); }, "[    1,    22]",
       "[\n        1,\n       22,\n]"},
      {"map", [](Formatter& f) { return f.debug_map().entry(N{1}, N{2}).finish(); }, "{    1:     2}",
       "{\n        1:     2,\n}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(debug(Shape{c.build}, false, usize{5}), c.compact);
    EXPECT_EQ(debug(Shape{c.build}, true, usize{5}), c.pretty);
  }
}

// Indentation is added when a line gets its first character, not when the previous line ends:
// "a\n" gives no trailing spaces, and an empty write adds nothing. A line holding only a line feed
// is still indented. Splitting text over several writes must not change the result, and with
// on_newline false the first line counts as already begun.
TEST(PadAdapter, IndentsEveryLineThatStartsInside) {
  struct Case {
    std::initializer_list<const char*> writes;
    bool on_newline;
    const char* expected;
  };
  const Case cases[] = {
      {{"a\nb"}, true, "    a\n    b"},
      {{"a\n", "b"}, true, "    a\n    b"},
      {{"a", "b"}, true, "    ab"},
      {{"a\n"}, true, "    a\n"},
      {{"\n\n"}, true, "    \n    \n"},
      {{"", "a"}, true, "    a"},
      {{""}, true, ""},
      {{"a\nb"}, false, "a\n    b"},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const char* w : c.writes) label += std::string("[") + w + "]";
    SCOPED_TRACE(label);
    StringSink sink;
    // The line state lives outside the adapter, so the test can choose how it starts and read it
    // after the writes.
    fmt::builders::PadAdapterState state{c.on_newline};
    fmt::builders::PadAdapter pad(fmt::WriteRef(sink), state);
    for (const char* w : c.writes) ASSERT_TRUE(pad.write_str(w).is_ok());
    EXPECT_EQ(sink.text, c.expected);
    std::string expected = c.expected;
    // The state must tell whether the output now ends in a line feed. With no output it keeps its
    // starting value, which is also what protects back() from an empty string.
    EXPECT_EQ(state.on_newline, expected.empty() ? c.on_newline : expected.back() == '\n');
  }
}

// Six characters cover the indentation and "a\n", so the failure comes at the start of the second
// line. The default state indents the first line too.
TEST(PadAdapter, PassesOnTheSinkError) {
  FailingSink sink{6, {}};
  fmt::builders::PadAdapterState state;
  fmt::builders::PadAdapter pad(fmt::WriteRef(sink), state);
  EXPECT_TRUE(pad.write_str("a\nb").is_err());
  EXPECT_EQ(sink.text, "    a\n");
}

// Uses a sink without a budget, so that misuse of the builder is what ends the run in the death
// tests.
fmt::Result run_on(const Shape& s) {
  StringSink sink;
  Formatter f{fmt::WriteRef(sink)};
  return s.build(f);
}

// Each chain runs in a child process, whose error output is matched against the pattern. Where the
// pattern ends in this file's name, the panic must report the line that misused the builder, not
// one inside it. The suite name ends in DeathTest so that googletest runs it before the other
// suites.
TEST(DebugMapDeathTest, MisusePanicsAtTheCaller) {
  EXPECT_DEATH((void)run_on({[](Formatter& f) { return f.debug_map().key(N{1}).key(N{2}).finish(); }}),
               "attempted to begin a new map entry without completing the previous one', .*builders_test.cpp");
  EXPECT_DEATH((void)run_on({[](Formatter& f) { return f.debug_map().value(N{1}).finish(); }}),
               "attempted to format a map value before its key', .*builders_test.cpp");
  // A complete entry leaves no key pending, so a further value is refused just like one at the
  // start of the map.
  EXPECT_DEATH((void)run_on({[](Formatter& f) { return f.debug_map().entry(N{1}, N{2}).value(N{3}).finish(); }}),
               "attempted to format a map value before its key");
  EXPECT_DEATH((void)run_on({[](Formatter& f) { return f.debug_map().key(N{1}).finish(); }}),
               "attempted to finish a map with a partial entry', .*builders_test.cpp");
}

// Once a write has failed, the same misuse is not reported: the error is.
TEST(DebugMap, MisuseAfterSinkErrorReturnsTheError) {
  struct Case {
    const char* label;
    usize budget;
    fmt::Result (*build)(Formatter& f);
  };
  const Case cases[] = {
      // "{" fails.
      {"value without key", 0, [](Formatter& f) { return f.debug_map().value(N{1}).finish(); }},
      // "{1: " is written, the value fails, so the key stays open.
      {"two keys", 4, [](Formatter& f) { return f.debug_map().key(N{1}).value(N{2}).key(N{3}).value(N{4}).finish(); }},
      {"partial entry", 4, [](Formatter& f) { return f.debug_map().key(N{1}).value(N{2}).finish(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FailingSink sink{c.budget, {}};
    Formatter f{fmt::WriteRef(sink)};
    // A panic would end the whole test process here, so reaching this check already shows that the
    // misuse was passed over.
    EXPECT_TRUE(c.build(f).is_err());
  }
}

}  // namespace

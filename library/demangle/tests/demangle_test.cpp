// Recognition and display of whole names: both Vorn manglings, suffixes,
// the short form, C++ names on request, and failing sinks.

#include <gtest/gtest.h>

#include <string>

#include "demangle/demangle.hpp"
#include "test_sink.hpp"
#include "vesh/fmt/format_args.hpp"

using namespace vesh::literals;
using vesh::str;

namespace {

std::string show(const demangle::Demangle& d, bool alternate) {
  test_support::StringSink sink;
  if (alternate) {
    (void)vesh::fmt::write(sink, "{:#}"_f, d);
  } else {
    (void)vesh::fmt::write(sink, "{}"_f, d);
  }
  return sink.text;
}

struct Case {
  const char* name;
  const char* plain;
  const char* alternate;
};

void check(const Case& c, demangle::Options options = {}) {
  SCOPED_TRACE(c.name);
  auto d = demangle::demangle(c.name, options);
  EXPECT_EQ(show(d, false), c.plain);
  EXPECT_EQ(show(d, true), c.alternate);
}

TEST(Demangle, Legacy) {
  const Case cases[] = {
      {"_ZN4core3fmt5write17h0123456789abcdefE", "core::fmt::write::h0123456789abcdef", "core::fmt::write"},
      {"ZN3foo3barE", "foo::bar", "foo::bar"},
      {"__ZN3foo3barE", "foo::bar", "foo::bar"},
      // Escapes, "..", and "_$" in front of an element.
      {"_ZN23_$LT$a$GT$$u20$$RF$b..c3fooE", "<a> &b::c::foo", "<a> &b::c::foo"},
      {"_ZN19$SP$$BP$$LP$$RP$$C$1x3fooE", "@*(),::x::foo", "@*(),::x::foo"},
      {"_ZN5a.b.c1hE", "a.b.c::h", "a.b.c"},
      // An escape outside the table stops unescaping; the rest of that
      // element is shown as it is, the next one is unescaped again.
      {"_ZN13a$LT$$XY$$GT$5$LT$bE", "a<$XY$$GT$::<b", "a<$XY$$GT$::<b"},
      // Unclosed escapes, control characters and invalid code points stay.
      {"_ZN5a$LTb1cE", "a$LTb::c", "a$LTb::c"},
      {"_ZN5$u7f$1cE", "$u7f$::c", "$u7f$::c"},
      {"_ZN9$ud800$xy1cE", "$ud800$xy::c", "$ud800$xy::c"},
      {"_ZN7$u4e2d$1cE", "中::c", "中::c"},
      // Upper-case digits are not a code point escape.
      {"_ZN5$u4E$1cE", "$u4E$::c", "$u4E$::c"},
      // Only the last element is a hash; "h" alone counts as one.
      {"_ZN1h3fooE", "h::foo", "h::foo"},
      {"_ZN3foo1hE", "foo::h", "foo"},
      {"_ZN3foo5hABCDE", "foo::hABCD", "foo"},
      {"_ZN3foo5hxyz1E", "foo::hxyz1", "foo::hxyz1"},
      // An empty element, and a length with a leading zero.
      {"_ZN3foo0E", "foo::", "foo::"},
      {"_ZN03fooE", "foo", "foo"},
  };
  for (const Case& c : cases) check(c);
}

TEST(Demangle, Refused) {
  // Shown unchanged: no prefix, malformed elements, non-ASCII, lengths past
  // the end or beyond 64 bits, no elements, and a rest that is no suffix.
  const char* names[] = {"main",
                         "_ZN",
                         "_ZNE",
                         "_ZN3foo",
                         "_ZN3fo",
                         "_ZN3fooX",
                         "_ZNx3fooE",
                         "_ZN99999999999999999999999fooE",
                         "_ZN18446744073709551617fooE",
                         "_ZN3fooE",  // accepted: the control case
                         ("_ZN3f\xc3\xa9" "E"),
                         "_ZN3foo3barEv",
                         "_ZN3fooE.a b",
                         "_R",
                         "_Rc",
                         "_RC3fo",
                         "_RC3foo\xc3\xa9",
                         "_RNvC3foo",
                         "_RXC3foo",
                         "_RC3fooq",
                         "_RIC3foob",
                         "_Z3foov"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    auto d = demangle::demangle(name);
    if (str(name) == str("_ZN3fooE")) {
      EXPECT_EQ(d.form(), demangle::Form::Legacy);
      continue;
    }
    EXPECT_EQ(d.form(), demangle::Form::None);
    EXPECT_EQ(show(d, false), name);
    EXPECT_TRUE(demangle::try_demangle(name).is_err());
  }
}

TEST(Demangle, Suffixes) {
  const Case cases[] = {
      // The compiler's hash suffix is cut before anything else.
      {"_ZN3foo3barE.llvm.1A2B", "foo::bar", "foo::bar"},
      {"_ZN3foo3barE.llvm.9D1C9369@@16", "foo::bar", "foo::bar"},
      {"_RNvC3foo3bar.llvm.0F", "foo[0]::bar", "foo::bar"},
      {"plain.llvm.1A2B", "plain", "plain"},
      // Any other suffix of ASCII graphic characters trails the name.
      {"_ZN3foo3barE.llvm.xyz", "foo::bar.llvm.xyz", "foo::bar.llvm.xyz"},
      {"_ZN3foo3barE.cold", "foo::bar.cold", "foo::bar.cold"},
      {"_ZN3foo17h0123456789abcdefE.constprop.0", "foo::h0123456789abcdef.constprop.0", "foo.constprop.0"},
      {"_RNvC3foo3bar.cold.1", "foo[0]::bar.cold.1", "foo::bar.cold.1"},
  };
  for (const Case& c : cases) check(c);
  auto d = demangle::demangle("_ZN3foo3barE.cold.llvm.1A");
  EXPECT_EQ(d.as_str(), str("_ZN3foo3barE.cold"));
  EXPECT_EQ(d.trailing(), str(".cold"));
}

// The name is read 16 bytes at a step: a "." (of a suffix or inside an
// element), the ".llvm." cut and a byte outside ASCII each land at every
// place within a step and across the last one.
TEST(Demangle, ReadingStepsDoNotMatter) {
  for (std::size_t pad = 0; pad <= 40; ++pad) {
    SCOPED_TRACE(pad);
    std::string element(pad + 1, 'a');
    std::string head = "_ZN" + std::to_string(element.size()) + element + "3bar";
    std::string plain = element + "::bar";
    check({(head + "E").c_str(), plain.c_str(), plain.c_str()});
    check({(head + "E.cold").c_str(), (plain + ".cold").c_str(), (plain + ".cold").c_str()});
    check({(head + "E.llvm.1A2B").c_str(), plain.c_str(), plain.c_str()});
    check({(head + "E.cold.llvm.1A2B").c_str(), (plain + ".cold").c_str(), (plain + ".cold").c_str()});
    // A "." inside an element, and one that is no suffix.
    std::string dotted = "_ZN" + std::to_string(element.size() + 2) + element + "..3barE";
    check({dotted.c_str(), (element + "::::bar").c_str(), (element + "::::bar").c_str()});
    check({(head + "Ev").c_str(), (head + "Ev").c_str(), (head + "Ev").c_str()});
    check({(head + "E.a b").c_str(), (head + "E.a b").c_str(), (head + "E.a b").c_str()});
    // A byte outside ASCII refuses the name, wherever it is.
    std::string wide = element.substr(0, pad) + "\xc3\xa9";
    std::string high = "_ZN" + std::to_string(wide.size()) + wide + "3barE";
    EXPECT_EQ(demangle::demangle(str(high.data(), high.size())).form(), demangle::Form::None);
    EXPECT_EQ(demangle::demangle(str((high + ".cold").data(), high.size() + 5)).form(), demangle::Form::None);
  }
}

TEST(Demangle, TryDemangle) {
  auto ok = demangle::try_demangle("_RNvC3foo3bar");
  ASSERT_TRUE(ok.is_ok());
  EXPECT_EQ(ok.unwrap().form(), demangle::Form::V0);
  auto err = demangle::try_demangle("foo");
  ASSERT_TRUE(err.is_err());
  EXPECT_EQ(test_support::format_with<vesh::fmt::Debug>(err.unwrap_err(), [](vesh::fmt::Formatter&) {}),
            "TryDemangleError { _priv: () }");
  // Debug is Display.
  test_support::StringSink sink;
  (void)vesh::fmt::write(sink, "{:?}"_f, demangle::demangle("_ZN3fooE"));
  EXPECT_EQ(sink.text, "foo");
}

TEST(Demangle, CppNamesOnRequest) {
  const demangle::Options cpp{.cpp = true};
  const Case cases[] = {
      {"_Z3foov", "foo()", "foo()"},
      {"_ZNSt6vectorIiSaIiEE9push_backERKi", "std::vector<int, std::allocator<int> >::push_back(int const&)",
       "std::vector<int, std::allocator<int> >::push_back(int const&)"},
      {"_Z3foov.cold", "foo() [clone .cold]", "foo() [clone .cold]"},
      // Vorn names keep their own rendering; broken C++ names stay as they are.
      {"_ZN3foo3barE", "foo::bar", "foo::bar"},
      {"_Z3fo", "_Z3fo", "_Z3fo"},
      {"_Z3f\xc3\xa9" "v", "_Z3f\xc3\xa9" "v", "_Z3f\xc3\xa9" "v"},
      {"main", "main", "main"},
  };
  for (const Case& c : cases) check(c, cpp);
  EXPECT_EQ(demangle::demangle("_Z3foov", cpp).form(), demangle::Form::Cpp);
  EXPECT_EQ(show(demangle::demangle("_Z3foov"), false), "_Z3foov");
  // A name longer than the runtime's stack copy.
  std::string long_name = "_Z300" + std::string(300, 'x') + "v";
  EXPECT_EQ(show(demangle::demangle(long_name.c_str(), cpp), false), std::string(300, 'x') + "()");
}

TEST(Demangle, WriteErrorsArePassedBack) {
  const char* names[] = {"_ZN3foo3barE", "_RNvC3foo3bar", "_RINvC3foo3barhtmE.cold", "_Z3foov", "main"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    auto d = demangle::demangle(name, {.cpp = true});
    std::string full = show(d, false);
    for (std::size_t budget = 0; budget < full.size(); ++budget) {
      test_support::FailingSink sink{budget, {}};
      EXPECT_TRUE(vesh::fmt::write(sink, "{}"_f, d).is_err()) << budget;
      EXPECT_EQ(sink.text, full.substr(0, sink.text.size()));
    }
  }
}

}  // namespace

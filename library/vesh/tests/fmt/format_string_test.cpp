/*
 * Tests format literals from parsing to output. Some tests render a literal and compare the text,
 * while others read the record that the literal's type exposes: its pieces, its argument entries
 * and its placement specs. Local types implement the formatting traits through member functions or
 * through specialisations, so placeholders can be checked against known behaviour. The record
 * tests matter because the driver follows those entries and specs when it writes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "test_sink.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"

using namespace vesh;
using namespace vesh::literals;
using test_support::StringSink;

namespace {

// Also expects the write to succeed, so a case cannot pass on text left behind by a failed write.
template <fmt::FixedString S, class... Args>
std::string render(const fmt::FormatString<S>& fs, const Args&... args) {
  StringSink sink;
  EXPECT_TRUE(fmt::write(sink, fs, args...).is_ok());
  return sink.text;
}

// Every radix trait, written by the type itself, so the placeholders can be
// tested apart from the integer implementations.
struct Radix {
  u64 v;
  fmt::Result digits(fmt::Formatter& f, u64 base, const char* prefix, bool upper) const {
    // Sixty-four characters is the longest result, a u64 with its top bit set in base 2. A base
    // below 2 must not be passed.
    char buf[64];
    usize n = 0;
    u64 x = v;
    // The test comes after the body so that 0 still yields one digit. Digits are stored from the
    // end of the buffer: 255 in base 16 puts f at index 63 and then f at 62, leaving n at 2 and
    // the text starting at buf + 62.
    do {
      u64 d = x % base;
      buf[63 - n++] = static_cast<char>(d < 10 ? '0' + d : (upper ? 'A' : 'a') + d - 10);
      x /= base;
    } while (x != 0);
    // The value is unsigned, hence the fixed true for nonnegative. The prefix is handed over in
    // every case, and pad_integral writes it when ALTERNATE is set.
    return f.pad_integral(true, prefix, str(buf + 64 - n, n));
  }
  fmt::Result lower_hex(fmt::Formatter& f) const { return digits(f, 16, "0x", false); }
  fmt::Result upper_hex(fmt::Formatter& f) const { return digits(f, 16, "0x", true); }
  fmt::Result octal(fmt::Formatter& f) const { return digits(f, 8, "0o", false); }
  fmt::Result binary(fmt::Formatter& f) const { return digits(f, 2, "0b", false); }
  fmt::Result lower_exp(fmt::Formatter& f) const { return f.pad("1e0"); }
  fmt::Result upper_exp(fmt::Formatter& f) const { return f.pad("1E0"); }
  // Shows the options it was handed, to check what the placeholder set.
  fmt::Result debug(fmt::Formatter& f) const {
    // The description is built in a separate sink so that f's options are read but not applied to
    // the numbers inside it. An unset width or precision shows as 999, so real values used in the
    // cases must differ from that.
    StringSink s;
    (void)fmt::write(s, "Radix(flags={} width={} precision={})"_f, f.flags(), f.width().unwrap_or(999),
                     f.precision().unwrap_or(999));
    // Written unpadded, otherwise a width such as the 7 in {:07.2?} would change the very text
    // that reports it.
    return f.write_str(str(s.text.data(), s.text.size()));
  }
};

// Display through a member function, writing into its formatter.
struct Point {
  int x, y;
  // The inner literal sets its own options, so a width on the outer placeholder has no effect:
  // {:>10} still gives (3, 4) with no spaces.
  fmt::Result display(fmt::Formatter& f) const { return fmt::write(f, "({}, {})"_f, x, y); }
};

// Display and Debug through specialisations, for a type that cannot change.
struct Opaque {
  int id;
};

}  // namespace

// A specialisation must stand in a namespace that encloses vesh::fmt, which is why the unnamed
// namespace is closed first. It also has to come before the first use of Display with this type.
template <>
struct vesh::fmt::Display<Opaque> {
  static Result fmt(const Opaque& o, Formatter& f) { return vesh::fmt::write(f, "opaque#{}"_f, o.id); }
};
template <>
struct vesh::fmt::Debug<Opaque> {
  static Result fmt(const Opaque&, Formatter& f) { return f.write_str("Opaque { .. }"); }
};

TEST(FormatString, EachSyntaxFormWritesItsText) {
  Radix r{255};
  struct Case {
    std::string expected;
    // Literals with different text have different types, so a callable hides the type and lets
    // them share one table. Some of the lambdas hold r by reference and must run before this test
    // returns.
    std::function<std::string()> run;
  };
  // An explicit {0} does not advance the implicit counter, so {0} {} prints argument 0 twice. A
  // character directly before an alignment mark is the fill, even when it is < or }, so {:<>4}
  // fills with < and aligns right. Width counts characters, not bytes, as the é fill shows. In
  // {:#010b} the prefix counts towards the width: 0b, five zeros and 101 make ten.
  const std::vector<Case> cases = {
      {"", [] { return render(""_f); }},
      {"plain", [] { return render("plain"_f); }},
      {"{}", [] { return render("{{}}"_f); }},
      {"a{1}b", [] { return render("a{{{}}}b"_f, 1); }},
      {"1 2 3", [] { return render("{} {} {}"_f, 1, 2, 3); }},
      {"b a b", [] { return render("{1} {0} {1}"_f, "a", "b"); }},
      {"x x", [] { return render("{0} {}"_f, "x"); }},
      {"\"q\"", [] { return render("{:?}"_f, str("q")); }},
      {"<in 1>", [] { return render("<{:>9}>"_f, fmt::format_args("in {}"_f, 1)); }},
      {"ff FF 377 11111111", [&] { return render("{:x} {:X} {:o} {:b}"_f, r, r, r, r); }},
      {"0xff 0o377", [&] { return render("{:#x} {:#o}"_f, r, r); }},
      {"0b00000101", [] { return render("{:#010b}"_f, Radix{5}); }},
      {"1e0 1E0", [&] { return render("{:e} {:E}"_f, r, r); }},
      {"0x1000", [] { return render("{:p}"_f, reinterpret_cast<const void*>(usize{4096})); }},
      {"Radix(flags=16 width=999 precision=999)", [&] { return render("{:x?}"_f, r); }},
      {"Radix(flags=32 width=999 precision=999)", [&] { return render("{:X?}"_f, r); }},
      {"Radix(flags=4 width=999 precision=999)", [&] { return render("{:#?}"_f, r); }},
      {"Radix(flags=2 width=999 precision=999)", [&] { return render("{:-?}"_f, r); }},
      {"Radix(flags=8 width=7 precision=2)", [&] { return render("{:07.2?}"_f, r); }},
      {"      42", [] { return render("{:>8}"_f, 42); }},
      {"ab   |", [] { return render("{:<5}|"_f, "ab"); }},
      {"***hey***", [] { return render("{:*^9}"_f, "hey"); }},
      {"ééhi", [] { return render("{:é>4}"_f, "hi"); }},
      {"hi→→", [] { return render("{:→<4}"_f, "hi"); }},
      {"<<hi", [] { return render("{:<>4}"_f, "hi"); }},
      {"}}x", [] { return render("{:}>3}"_f, "x"); }},
      {"+7", [] { return render("{:+}"_f, 7); }},
      {"-0042", [] { return render("{:05}"_f, -42); }},
      {"he", [] { return render("{:.2}"_f, "hello"); }},
      {"  hel", [] { return render("{:>5.3}"_f, "hello"); }},
      {"   7|", [] { return render("{:1$}|"_f, 7, usize{4}); }},
      {"   7|", [] { return render("{1:>0$}|"_f, 4u, 7); }},
      {"hel", [] { return render("{:.1$}"_f, "hello", u8{3}); }},
      {"hel|hello", [] { return render("{:.*}|{}"_f, 3u, "hello", "hello"); }},
      {"hel", [] { return render("{1:.*}"_f, 3u, "hello"); }},
      // The implicit counter runs on past the explicit width: arg 1 is also the precision.
      {"  x|abc", [] { return render("{:>1$}|{:.*}"_f, "x", 3u, "abcd"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Rendering happens here, inside the trace, so a failed write is reported with its case too.
    EXPECT_EQ(c.run(), c.expected);
  }
}

TEST(FormatString, ArgumentsOfEveryKindFormat) {
  int i = -5;
  const int& ref = i;
  const char* cstr = "c-string";
  // The array is larger than its text, and the output has to end at the terminator.
  char buffer[8] = "buf";
  EXPECT_EQ(render("{} {} {} {}"_f, i, ref, u64{18446744073709551615u}, i128{-1}), "-5 -5 18446744073709551615 -1");
  EXPECT_EQ(render("{} {} {} {}"_f, str("str"), "literal", cstr, buffer), "str literal c-string buf");
  EXPECT_EQ(render("{} {:?} {} {:?}"_f, true, false, U'é', U'é'), "true false é 'é'");
  EXPECT_EQ(render("{} {:>10}|"_f, Point{1, -2}, Point{3, 4}), "(1, -2) (3, 4)|");
  EXPECT_EQ(render("{} {:?}"_f, Opaque{9}, Opaque{9}), "opaque#9 Opaque { .. }");
}

TEST(FormatString, WritesThroughEverySinkForm) {
  // The three calls share this sink, so the text 1-2-3 shows that each form appends to it in turn.
  StringSink sink;
  fmt::WriteRef ref(sink);
  EXPECT_TRUE(fmt::write(ref, "{}-"_f, 1).is_ok());
  EXPECT_TRUE(fmt::write(fmt::WriteRef(sink), "{}-"_f, 2).is_ok());
  EXPECT_TRUE(fmt::write(ref, fmt::format_args("{}"_f, 3)).is_ok());
  EXPECT_EQ(sink.text, "1-2-3");

  test_support::FailingSink failing{3, {}};
  EXPECT_TRUE(fmt::write(failing, "ab{}cd"_f, 12345).is_err());
}

namespace {
template <fmt::FixedString S>
bool has_specs(const fmt::FormatString<S>&) {
  // Read from the type; the parameter serves to deduce S.
  return fmt::FormatString<S>::has_specs;
}
}  // namespace

// The form without placement records is only right when placeholder i
// formats argument i with default options; anything else must keep them.
TEST(FormatString, RecordWithoutSpecsOnlyForPlainInOrderPlaceholders) {
  struct Case {
    const char* text;
    bool specs;
    bool actual;
  };
  // Choosing a trait such as {:x} needs no specs, but {:x?} does because it sets a flag. An option
  // counts even where it cannot change the output, as with {:<} without a width, and so does a
  // precision of zero.
  const Case cases[] = {
      {"", false, has_specs(""_f)},
      {"{} {:?} {:x}", false, has_specs("{} {:?} {:x}"_f)},
      {"{0} {1}", false, has_specs("{0} {1}"_f)},
      {"{1} {0}", true, has_specs("{1} {0}"_f)},
      {"{0} {0}", true, has_specs("{0} {0}"_f)},
      {"{} {0}", true, has_specs("{} {0}"_f)},
      {"{:#?}", true, has_specs("{:#?}"_f)},
      {"{:x?}", true, has_specs("{:x?}"_f)},
      {"{:5}", true, has_specs("{:5}"_f)},
      {"{:.0}", true, has_specs("{:.0}"_f)},
      {"{:<}", true, has_specs("{:<}"_f)},
      {"{:-}", true, has_specs("{:-}"_f)},
      {"{:.*}", true, has_specs("{:.*}"_f)},
      {"{:1$}", true, has_specs("{:1$}"_f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.actual, c.specs);
  }
}

TEST(FormatString, PiecesAreUnescapedAndTrailingTextOnlyWhenPresent) {
  auto texts = [](Slice<const str> pieces) {
    std::vector<std::string> out;
    for (str p : pieces) out.emplace_back(p.data(), p.len());
    return out;
  };
  using V = std::vector<std::string>;
  // There is one piece ahead of each placeholder, even if it is empty, so the driver can pair them
  // by index. Text after the last placeholder adds one more, and an empty literal has none.
  EXPECT_EQ(texts(std::remove_cvref_t<decltype("{}"_f)>::pieces()), V{""});
  EXPECT_EQ(texts(std::remove_cvref_t<decltype("a{}"_f)>::pieces()), V{"a"});
  EXPECT_EQ(texts(std::remove_cvref_t<decltype("{}{}b"_f)>::pieces()), (V{"", "", "b"}));
  EXPECT_EQ(texts(std::remove_cvref_t<decltype("{{x}}{}}}"_f)>::pieces()), (V{"{x}", "}"}));
  EXPECT_TRUE(std::remove_cvref_t<decltype(""_f)>::pieces().is_empty());
}

TEST(FormatString, EntriesAndCountsMapToTheRightArguments) {
  using Fs = std::remove_cvref_t<decltype("{:.*} {1:2$} {0} {1:>2$}"_f)>;
  using K = fmt::detail::EntryKind;
  // One entry per distinct (argument, trait) and per count argument, in the
  // order of first use (a placeholder's value before its counts); the
  // repeated {1:2$} shares both entries.
  struct Want {
    K kind;
    usize arg;
  };
  // {:.*} takes argument 0 as its precision and argument 1 as its value, which gives the first two
  // entries. Argument 0 returns as the last entry because showing it as a value differs from using
  // it as a count.
  const Want want[] = {{K::Display, 1}, {K::Count, 0}, {K::Count, 2}, {K::Display, 0}};
  // Stops the test on a wrong length, since the loop below indexes four entries.
  ASSERT_EQ(Fs::entries().len(), 4u);
  for (usize k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Fs::entries()[k].kind, want[k].kind);
    EXPECT_EQ(Fs::entries()[k].arg, want[k].arg);
  }
  EXPECT_EQ(Fs::count_entry_count, 2u);
  Slice<const fmt::ArgSpec> specs = *Fs::specs();
  ASSERT_EQ(specs.len(), 4u);
  // Positions and Param values index the entry list, not the caller's arguments. The precision
  // value 1 below therefore means entry 1, which is the count taken from argument 0, and the third
  // spec, written {0}, has position 3.
  EXPECT_EQ(specs[0].position, 0u);
  EXPECT_EQ(specs[0].precision.tag, fmt::SpecCount::Tag::Param);
  EXPECT_EQ(specs[0].precision.value, 1u);
  EXPECT_EQ(specs[1].position, 0u);
  EXPECT_EQ(specs[1].width.tag, fmt::SpecCount::Tag::Param);
  EXPECT_EQ(specs[1].width.value, 2u);
  EXPECT_EQ(specs[2].position, 3u);
  EXPECT_EQ(specs[3].align, fmt::rt::Alignment::Right);
  EXPECT_EQ(specs[3].width.value, 2u);

  // Argument 0 is both a precision and a value.
  EXPECT_EQ(render("{:.*} {1:2$}|{0} {1:>2$}"_f, 2u, "abc", u16{4}), "ab abc |2  abc");
}

TEST(FormatString, LiteralSpecFields) {
  using Fs = std::remove_cvref_t<decltype("{:é^+#012.3x}"_f)>;
  // The literal uses every field at once, in the order fill, alignment, sign, alternate mark, zero
  // flag, width, precision and trait. The 0 before 12 is read as the flag, which leaves a width of
  // 12.
  const fmt::ArgSpec& s = (*Fs::specs())[0];
  EXPECT_EQ(s.fill, U'é');
  EXPECT_EQ(s.align, fmt::rt::Alignment::Center);
  EXPECT_EQ(s.flags, u32{fmt::SIGN_PLUS | fmt::ALTERNATE | fmt::SIGN_AWARE_ZERO_PAD});
  EXPECT_EQ(s.width.tag, fmt::SpecCount::Tag::Is);
  EXPECT_EQ(s.width.value, 12u);
  EXPECT_EQ(s.precision.tag, fmt::SpecCount::Tag::Is);
  EXPECT_EQ(s.precision.value, 3u);
  EXPECT_EQ(Fs::entries()[0].kind, fmt::detail::EntryKind::LowerHex);
  // "0$" is a width from argument 0, not the zero flag.
  using Zero = std::remove_cvref_t<decltype("{1:0$}"_f)>;
  EXPECT_EQ((*Zero::specs())[0].flags, 0u);
  EXPECT_EQ((*Zero::specs())[0].width.tag, fmt::SpecCount::Tag::Param);
}

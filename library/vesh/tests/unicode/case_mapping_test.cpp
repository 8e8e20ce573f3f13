// Case conversion iterators and the character operations' edge cases (the
// whole code space is checked against the database in tests/unicode/).

#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include "test_sink.hpp"
#include "vesh/char_/case_mapping.hpp"
#include "vesh/char_/classify.hpp"
#include "vesh/unicode/printable.hpp"

namespace {

namespace cv = vesh::unicode::unicode_data::conversions;

// Collects what is left in a case iterator, checking on the way that len() drops by one for each
// character: for "SS" it goes 2, 1, 0. The iterator is taken by value, so the caller's copy does
// not move.
template <class It>
std::u32string drain(It it) {
  std::u32string out;
  vesh::usize before = it.len();
  while (auto c = it.next()) {
    out += *c;
    EXPECT_EQ(it.len(), before - out.size());
  }
  // A second call after the end must still give nothing.
  EXPECT_TRUE(it.next().is_none());
  return out;
}

TEST(CaseMapping, IteratorsYieldTheFullMapping) {
  struct Case {
    char32_t c;
    std::u32string lower, upper;
  };
  // The rows cover mappings to one, two and three characters, characters without case, and a
  // titlecase letter that changes in both directions. The strings for U+0000 are built with a
  // count because a literal would end at its first zero and compare as empty.
  const Case cases[] = {
      {U'A', U"a", U"A"},
      {U'1', U"1", U"1"},
      {U'\0', std::u32string(1, U'\0'), std::u32string(1, U'\0')},  // U+0000 still yields itself
      {U'ß', U"ß", U"SS"},
      {U'İ', U"i\u0307", U"İ"},
      {U'\u0390', U"\u0390", U"\u0399\u0308\u0301"},
      {U'Σ', U"σ", U"Σ"},  // no final-sigma context for a single character
      {U'ǅ', U"ǆ", U"Ǆ"},
      {U'\U0001E900', U"\U0001E922", U"\U0001E900"},
      {U'\U0010FFFF', U"\U0010FFFF", U"\U0010FFFF"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<vesh::u32>(t.c));
    EXPECT_EQ(drain(vesh::char_::to_lowercase(t.c)), t.lower);
    EXPECT_EQ(drain(vesh::char_::to_uppercase(t.c)), t.upper);
  }
}

// Unused places hold zero, so the kind follows from the last place that is not zero. All zeros
// still count as One, which is how U+0000 maps to itself and not to an empty sequence.
TEST(CaseMapping, NewPicksTheKindByTheUsedPlaces) {
  using vesh::char_::CaseMappingIter;
  using vesh::char_::CaseMappingKind;
  EXPECT_EQ(CaseMappingIter::new_(cv::CaseChars{{U'a', 0, 0}}).kind(), CaseMappingKind::One);
  EXPECT_EQ(CaseMappingIter::new_(cv::CaseChars{{0, 0, 0}}).kind(), CaseMappingKind::One);
  EXPECT_EQ(CaseMappingIter::new_(cv::CaseChars{{U'S', U'S', 0}}).kind(), CaseMappingKind::Two);
  EXPECT_EQ(CaseMappingIter::new_(cv::CaseChars{{1, 2, 3}}).kind(), CaseMappingKind::Three);
}

// Display writes only the characters not yet taken and does not consume them: the full "ʼN" is
// printed first, and after one next() just "N" is left.
TEST(CaseMapping, DisplayAndRangeFor) {
  auto up = vesh::char_::to_uppercase(U'ŉ');
  EXPECT_EQ(test_support::format_with<vesh::fmt::Display>(up, [](auto&) {}), "ʼN");
  (void)up.next();
  EXPECT_EQ(test_support::format_with<vesh::fmt::Display>(up, [](auto&) {}), "N");
  std::u32string seen;
  for (char32_t c : vesh::char_::to_uppercase(U'ﬃ')) seen += c;
  EXPECT_EQ(seen, U"FFI");
}

TEST(Classify, PropertyEdges) {
  using namespace vesh::char_;
  for (char32_t c : {U'\0', U'\x1F', U'\x7F', U'\x9F'}) EXPECT_TRUE(is_control(c)) << static_cast<vesh::u32>(c);
  for (char32_t c : {U' ', U'\xA0', U'a'}) EXPECT_FALSE(is_control(c)) << static_cast<vesh::u32>(c);
  // The vertical tab separates the two notions of whitespace: Unicode includes it, the ASCII check
  // does not.
  EXPECT_TRUE(is_whitespace(U'\x0B'));
  EXPECT_FALSE(is_ascii_whitespace(U'\x0B'));
  EXPECT_TRUE(is_whitespace(U'\u3000'));
  EXPECT_FALSE(is_whitespace(U'\u200B'));
  EXPECT_TRUE(is_numeric(U'½'));
  EXPECT_TRUE(is_alphanumeric(U'Ⅻ'));
  EXPECT_FALSE(is_lowercase(U'\U0001EC00')) << "beyond the lowercase bitset";
  EXPECT_FALSE(is_uppercase(U'\U0001F400')) << "beyond the uppercase bitset";
  // This is a symbol and not a letter by category, yet it has the uppercase property.
  EXPECT_TRUE(is_uppercase(U'\U0001F189'));
}

// A char32_t can hold more than a character; such values have no property
// and map to themselves instead of reading past the tables.
TEST(Classify, ValuesBeyondTheCodeSpace) {
  namespace ud = vesh::unicode::unicode_data;
  // The lookups share one signature, so each can be run on the same values through a function
  // pointer.
  bool (*const lookups[])(char32_t) = {ud::alphabetic::lookup, ud::case_ignorable::lookup, ud::cased::lookup,
                                       ud::grapheme_extend::lookup, ud::lowercase::lookup,  ud::n::lookup,
                                       ud::uppercase::lookup,      ud::white_space::lookup, vesh::unicode::printable::is_printable};
  for (char32_t c : {char32_t(0x110000), char32_t(0x14134C), char32_t(0x1FFFFF), char32_t(0x200000), char32_t(0xFFFFFFFF)}) {
    SCOPED_TRACE(static_cast<vesh::u32>(c));
    for (auto lookup : lookups) EXPECT_FALSE(lookup(c));
    // The extra parentheses around the braces are needed: the preprocessor would otherwise split
    // the macro argument at the commas inside them.
    EXPECT_TRUE(cv::to_lower(c) == (cv::CaseChars{{c, 0, 0}}));
    EXPECT_TRUE(cv::to_upper(c) == (cv::CaseChars{{c, 0, 0}}));
  }
}

// The C library serves as the reference below 0x80. From there up to 0xFF the ascii flag settles
// the expected answer, so the locale has no say in it, and the two conversions must return their
// input unchanged.
TEST(Classify, AsciiOperationsOverAllOfAscii) {
  using namespace vesh::char_;
  for (char32_t c = 0; c < 0x100; ++c) {
    SCOPED_TRACE(static_cast<vesh::u32>(c));
    bool ascii = c < 0x80;
    EXPECT_EQ(is_ascii(c), ascii);
    int ch = static_cast<int>(c);
    EXPECT_EQ(is_ascii_alphabetic(c), ascii && std::isalpha(ch) != 0);
    EXPECT_EQ(is_ascii_uppercase(c), ascii && std::isupper(ch) != 0);
    EXPECT_EQ(is_ascii_lowercase(c), ascii && std::islower(ch) != 0);
    EXPECT_EQ(is_ascii_digit(c), ascii && std::isdigit(ch) != 0);
    EXPECT_EQ(is_ascii_hexdigit(c), ascii && std::isxdigit(ch) != 0);
    EXPECT_EQ(is_ascii_alphanumeric(c), ascii && std::isalnum(ch) != 0);
    EXPECT_EQ(is_ascii_punctuation(c), ascii && std::ispunct(ch) != 0);
    EXPECT_EQ(is_ascii_graphic(c), ascii && std::isgraph(ch) != 0);
    EXPECT_EQ(is_ascii_control(c), ascii && std::iscntrl(ch) != 0);
    EXPECT_EQ(to_ascii_uppercase(c), ascii ? static_cast<char32_t>(std::toupper(ch)) : c);
    EXPECT_EQ(to_ascii_lowercase(c), ascii ? static_cast<char32_t>(std::tolower(ch)) : c);
  }
  EXPECT_TRUE(eq_ignore_ascii_case(U'q', U'Q'));
  // Only ASCII letters are folded, so this pair stays different.
  EXPECT_FALSE(eq_ignore_ascii_case(U'é', U'É'));
}

TEST(Classify, Digits) {
  using vesh::char_::to_digit;
  struct Case {
    char32_t c;
    vesh::u32 radix;
    vesh::Option<vesh::u32> want;
  };
  // Letters continue after 9, so z is 10 + 25 = 35 in either case. The characters @, [, ` and {
  // sit directly beside the two letter ranges and catch bounds that are off by one. U+00C1 would
  // look like A if its top bit were dropped.
  const Case cases[] = {
      {U'0', 10, 0u},       {U'9', 10, 9u},       {U'a', 10, vesh::None}, {U'a', 16, 10u},
      {U'F', 16, 15u},      {U'g', 16, vesh::None}, {U'z', 36, 35u},     {U'Z', 36, 35u},
      {U'1', 2, 1u},        {U'2', 2, vesh::None},  {U'@', 36, vesh::None}, {U'[', 36, vesh::None},
      {U'`', 36, vesh::None}, {U'{', 36, vesh::None}, {U'٣', 10, vesh::None}, {U'\xC1', 36, vesh::None},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<vesh::u32>(t.c) << " radix " << t.radix);
    EXPECT_TRUE(to_digit(t.c, t.radix) == t.want);
  }
  // A radix above 36 panics even though 1 would be a valid digit.
  EXPECT_DEATH((void)to_digit(U'1', 37), "to_digit: radix is too high \\(maximum 36\\)");
}

}  // namespace

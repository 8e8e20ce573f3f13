// Every code point against the answers the database package gives
// (unicode_expected.bin, written by expected.mjs at build time), for the
// table lookups and for the character operations with their ASCII shortcuts.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vesh/char_/case_mapping.hpp"
#include "vesh/char_/classify.hpp"
#include "vesh/unicode/conversions.hpp"
#include "vesh/unicode/printable.hpp"
#include "vesh/unicode/unicode_data.hpp"

namespace {

namespace ud = vesh::unicode::unicode_data;
// One past U+10FFFF, the last code point. Loops bounded by it also hand the surrogates U+D800 to
// U+DFFF to the functions under test, as plain char32_t values.
constexpr std::uint32_t CODE_POINTS = 0x110000;

// Each enumerator's value is a bit position in the expected file's 16-bit words, from Alphabetic
// at bit 0 to Printable at bit 9. The order must stay in step with the writer of that file, or the
// tests compare one property with the bits of another.
enum Bit { Alphabetic, CaseIgnorable, Cased, Cc, GraphemeExtend, Lowercase, N, Uppercase, WhiteSpace, Printable };

// bits has one word per code point, or is empty when the file was too short. lower and upper hold
// only the mappings the file lists; a code point absent from them is expected to map to itself.
struct Expected {
  std::vector<std::uint16_t> bits;
  std::map<char32_t, ud::conversions::CaseChars> lower, upper;
};

// The file is read once, on the first call, and the result is shared by the tests. A failure
// recorded while loading therefore shows up in whichever test calls first; later ones meet the
// result as it was left and stop at their own check for empty data.
const Expected& expected() {
  static const Expected e = [] {
    Expected out;
    std::ifstream in(UNICODE_EXPECTED, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An ASSERT needs a function returning void, so this lambda records the failure with EXPECT
    // and leaves by the explicit return below. A file that cannot be opened yields no bytes and
    // takes the same way out.
    EXPECT_GE(raw.size(), CODE_POINTS * 2u) << UNICODE_EXPECTED;
    if (raw.size() < CODE_POINTS * 2u) return out;
    out.bits.resize(CODE_POINTS);
    // The words are copied as they lie, so the file has to be in the byte order of the machine
    // running the test.
    std::memcpy(out.bits.data(), raw.data(), CODE_POINTS * 2);
    std::size_t at = CODE_POINTS * 2;
    // Takes the next four bytes and moves the offset past them. The copy through memcpy avoids
    // reading a 32-bit value from a char buffer through a cast pointer.
    auto u32 = [&] {
      std::uint32_t v = 0;
      std::memcpy(&v, raw.data() + at, 4);
      at += 4;
      return v;
    };
    // After the words come two tables, lower before upper. Each is a count followed by that many
    // records, and a record is a key and then one 32-bit value for each element of chars.
    for (auto* table : {&out.lower, &out.upper}) {
      std::uint32_t count = u32();
      for (std::uint32_t i = 0; i < count; ++i) {
        char32_t key = u32();
        ud::conversions::CaseChars chars{};
        for (auto& c : chars.chars) c = u32();
        (*table)[key] = chars;
      }
    }
    // Bytes left over would mean that the file's layout and this reader disagree, even if the
    // values read so far look plausible.
    EXPECT_EQ(at, raw.size());
    return out;
  }();
  return e;
}

// Several cases may share a bit: a table lookup and the character operation built for the same
// property are both held to the same expected answer.
struct PropertyCase {
  const char* name;
  Bit bit;
  bool (*lookup)(char32_t);
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PropertyCase. Without it a failing parameter is printed as raw bytes.
void PrintTo(const PropertyCase& p, std::ostream* os) { *os << p.name; }

class Properties : public ::testing::TestWithParam<PropertyCase> {};

// The size check comes first because the loop indexes bits directly, and bits is empty after a
// failed load. The loop gives up after ten mismatches, so a badly broken table does not print up
// to a million lines.
TEST_P(Properties, EveryCodePointAgreesWithTheDatabase) {
  const auto& e = expected();
  ASSERT_EQ(e.bits.size(), CODE_POINTS);
  const PropertyCase& p = GetParam();
  int failures = 0;
  for (std::uint32_t c = 0; c < CODE_POINTS && failures < 10; ++c) {
    // For a word of 0x225, bits 0, 2, 5 and 9 are set. Lowercase is 5, and 0x225 >> 5 is 0x11,
    // whose lowest bit is 1, so the lookup should answer true.
    bool want = (e.bits[c] >> p.bit) & 1;
    if (p.lookup(static_cast<char32_t>(c)) != want) {
      ADD_FAILURE() << p.name << " of U+" << std::hex << c << " should be " << want;
      ++failures;
    }
  }
}

// The last argument turns each case's name into part of the test name, so names must be unique and
// hold only letters, digits and underscores. The char_ prefix keeps the operations apart from the
// table lookups.
INSTANTIATE_TEST_SUITE_P(
    Lookups, Properties,
    ::testing::Values(
        PropertyCase{"alphabetic", Alphabetic, ud::alphabetic::lookup},
        PropertyCase{"case_ignorable", CaseIgnorable, ud::case_ignorable::lookup},
        PropertyCase{"cased", Cased, ud::cased::lookup},
        PropertyCase{"cc", Cc, [](char32_t c) { return ud::cc::lookup(c); }},
        PropertyCase{"grapheme_extend", GraphemeExtend, ud::grapheme_extend::lookup},
        PropertyCase{"lowercase", Lowercase, ud::lowercase::lookup},
        PropertyCase{"n", N, ud::n::lookup},
        PropertyCase{"uppercase", Uppercase, ud::uppercase::lookup},
        PropertyCase{"white_space", WhiteSpace, ud::white_space::lookup},
        PropertyCase{"is_printable", Printable, vesh::unicode::printable::is_printable},
        PropertyCase{"char_is_alphabetic", Alphabetic, vesh::char_::is_alphabetic},
        PropertyCase{"char_is_lowercase", Lowercase, vesh::char_::is_lowercase},
        PropertyCase{"char_is_uppercase", Uppercase, vesh::char_::is_uppercase},
        PropertyCase{"char_is_whitespace", WhiteSpace, vesh::char_::is_whitespace},
        PropertyCase{"char_is_numeric", N, vesh::char_::is_numeric},
        PropertyCase{"char_is_control", Cc, [](char32_t c) { return vesh::char_::is_control(c); }},
        PropertyCase{"char_is_grapheme_extended", GraphemeExtend, vesh::char_::is_grapheme_extended}),
    [](const auto& info) { return std::string(info.param.name); });

// The file has no bit for this property, so the expected answer is made from two others. The
// ASSERT stops at the first code point that differs.
TEST(Properties, AlphanumericIsAlphabeticOrNumeric) {
  const auto& e = expected();
  ASSERT_EQ(e.bits.size(), CODE_POINTS);
  for (std::uint32_t c = 0; c < CODE_POINTS; ++c) {
    bool want = ((e.bits[c] >> Alphabetic) & 1) || ((e.bits[c] >> N) & 1);
    ASSERT_EQ(vesh::char_::is_alphanumeric(static_cast<char32_t>(c)), want) << std::hex << c;
  }
}

// table is a function, not a reference to a map, so the file is loaded when a test runs and not
// while the parameters are being set up.
struct MappingCase {
  const char* name;
  const std::map<char32_t, ud::conversions::CaseChars>& (*table)();
  ud::conversions::CaseChars (*map)(char32_t);
};

void PrintTo(const MappingCase& m, std::ostream* os) { *os << m.name; }

class Mappings : public ::testing::TestWithParam<MappingCase> {};

TEST_P(Mappings, EveryCodePointMapsAsTheDatabaseSays) {
  const MappingCase& m = GetParam();
  const auto& table = m.table();
  // With an empty table every code point would be expected to map to itself, so a failed load must
  // stop the test here.
  ASSERT_FALSE(table.empty());
  int failures = 0;
  for (std::uint32_t c = 0; c < CODE_POINTS && failures < 10; ++c) {
    auto it = table.find(static_cast<char32_t>(c));
    // A code point without an entry expects itself followed by zeros: U+0031, if not listed, gives
    // {0x31, 0, 0}.
    ud::conversions::CaseChars want = it != table.end() ? it->second : ud::conversions::CaseChars{{char32_t(c), 0, 0}};
    ud::conversions::CaseChars got = m.map(static_cast<char32_t>(c));
    if (!(got == want)) {
      // The casts make the stream print numbers; since C++20 a narrow stream refuses char32_t.
      ADD_FAILURE() << m.name << " of U+" << std::hex << c << " gives U+" << std::uint32_t(got[0]) << " U+"
                    << std::uint32_t(got[1]) << " U+" << std::uint32_t(got[2]) << ", expected U+"
                    << std::uint32_t(want[0]) << " U+" << std::uint32_t(want[1]) << " U+" << std::uint32_t(want[2]);
      ++failures;
    }
  }
}

// The explicit const auto& return type matters: a plain lambda would return a copy of the map and
// would not convert to the pointer type of MappingCase::table.
INSTANTIATE_TEST_SUITE_P(
    Conversions, Mappings,
    ::testing::Values(MappingCase{"to_lower", []() -> const auto& { return expected().lower; }, ud::conversions::to_lower},
                      MappingCase{"to_upper", []() -> const auto& { return expected().upper; }, ud::conversions::to_upper}),
    [](const auto& info) { return std::string(info.param.name); });

// Finds what the mapping test cannot see, such as a needless entry that maps a code point to
// itself, or entries out of order. std::map iterates in ascending key order, so walking both in
// step checks the order as well.
TEST(Mappings, TablesHoldExactlyTheDatabaseEntriesInOrder) {
  struct Case {
    const char* name;
    const ud::conversions::CaseEntry* begin;
    std::size_t len;
    const std::map<char32_t, ud::conversions::CaseChars>& want;
  };
  for (const Case& t : {Case{"TO_LOWER_TABLE", ud::conversions::TO_LOWER_TABLE, std::size(ud::conversions::TO_LOWER_TABLE),
                             expected().lower},
                        Case{"TO_UPPER_TABLE", ud::conversions::TO_UPPER_TABLE, std::size(ud::conversions::TO_UPPER_TABLE),
                             expected().upper}}) {
    SCOPED_TRACE(t.name);
    // The walk below advances the map's iterator once per table entry, so unequal lengths must
    // stop the test before it runs past the end.
    ASSERT_EQ(t.len, t.want.size());
    auto it = t.want.begin();
    for (std::size_t i = 0; i < t.len; ++i, ++it) {
      ASSERT_EQ(std::uint32_t(t.begin[i].key), std::uint32_t(it->first)) << i;
      ASSERT_TRUE(t.begin[i].value == it->second) << i;
    }
  }
}

// The table layouts are part of the interface: their sizes must stay those
// the lookups were designed around.
TEST(TableSizes, MatchTheLayouts) {
  struct Case {
    const char* name;
    std::size_t got, want;
  };
  const Case cases[] = {
      {"alphabetic runs", std::size(ud::alphabetic::SHORT_OFFSET_RUNS), 52},
      {"alphabetic offsets", std::size(ud::alphabetic::OFFSETS), 1391},
      {"case_ignorable runs", std::size(ud::case_ignorable::SHORT_OFFSET_RUNS), 32},
      {"case_ignorable offsets", std::size(ud::case_ignorable::OFFSETS), 821},
      {"cased runs", std::size(ud::cased::SHORT_OFFSET_RUNS), 19},
      {"cased offsets", std::size(ud::cased::OFFSETS), 283},
      {"grapheme_extend runs", std::size(ud::grapheme_extend::SHORT_OFFSET_RUNS), 31},
      {"grapheme_extend offsets", std::size(ud::grapheme_extend::OFFSETS), 689},
      {"n runs", std::size(ud::n::SHORT_OFFSET_RUNS), 38},
      {"n offsets", std::size(ud::n::OFFSETS), 267},
      {"white_space runs", std::size(ud::white_space::SHORT_OFFSET_RUNS), 4},
      {"white_space offsets", std::size(ud::white_space::OFFSETS), 21},
      {"lowercase chunks map", std::size(ud::lowercase::BITSET_CHUNKS_MAP), 123},
      {"lowercase index chunks", std::size(ud::lowercase::BITSET_INDEX_CHUNKS), 18},
      {"lowercase canonical", std::size(ud::lowercase::BITSET_CANONICAL), 52},
      {"lowercase mapping", std::size(ud::lowercase::BITSET_MAPPING), 20},
      {"uppercase chunks map", std::size(ud::uppercase::BITSET_CHUNKS_MAP), 125},
      {"uppercase index chunks", std::size(ud::uppercase::BITSET_INDEX_CHUNKS), 17},
      {"uppercase canonical", std::size(ud::uppercase::BITSET_CANONICAL), 41},
      {"uppercase mapping", std::size(ud::uppercase::BITSET_MAPPING), 26},
      {"to_lower", std::size(ud::conversions::TO_LOWER_TABLE), 1393},
      {"to_upper", std::size(ud::conversions::TO_UPPER_TABLE), 1485},
      {"plane 0 uppers", std::size(vesh::unicode::printable::PLANE0_SINGLETON_UPPERS), 41},
      {"plane 0 lowers", std::size(vesh::unicode::printable::PLANE0_SINGLETON_LOWERS), 290},
      {"plane 0 runs", std::size(vesh::unicode::printable::PLANE0_RUNS), 309},
      {"plane 1 uppers", std::size(vesh::unicode::printable::PLANE1_SINGLETON_UPPERS), 38},
      {"plane 1 lowers", std::size(vesh::unicode::printable::PLANE1_SINGLETON_LOWERS), 175},
      {"plane 1 runs", std::size(vesh::unicode::printable::PLANE1_RUNS), 419},
  };
  // EXPECT and not ASSERT, so one run reports every size that differs, each by name.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

// The bitsets' chunk maps end where their property's last member lies, so a
// lookup beyond them answers without reading the tables.
TEST(TableSizes, BitsetsCoverTheirLastMembers) {
  const auto& e = expected();
  ASSERT_EQ(e.bits.size(), CODE_POINTS);
  for (auto [bit, chunks] : {std::pair{Lowercase, std::size(ud::lowercase::BITSET_CHUNKS_MAP)},
                             std::pair{Uppercase, std::size(ud::uppercase::BITSET_CHUNKS_MAP)}}) {
    // A chunk map entry stands for 1024 code points, so the first one not covered is the entry
    // count times 1024. For the 123 lowercase entries that is 125952, or U+1EC00; from there on no
    // expected word may have the bit set.
    for (std::uint32_t c = static_cast<std::uint32_t>(chunks * 1024); c < CODE_POINTS; ++c)
      ASSERT_FALSE((e.bits[c] >> bit) & 1) << std::hex << c;
  }
}

}  // namespace

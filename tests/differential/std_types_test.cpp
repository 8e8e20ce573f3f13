// Standard-library types, formatted by the library and by {fmt}
// (fmt/chrono.h, fmt/ranges.h), must give the same text: durations with
// randomly drawn counts, periods, fills, alignments and widths, and the
// Debug forms of ranges, sets, maps and tuples against {fmt}'s `{}`.
//
// Where the two differ the case is not drawn: a one-element tuple is
// "(1,)" here and "(1)" in {fmt}; {fmt} takes no sign flag for durations;
// {fmt} 9 spells minutes "m" and days "[86400]s" where the C++ standard's
// duration output (which the library follows) has "min" and "d"; and it
// writes strings inside a tuple unquoted.

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "test_sink.hpp"
#include "vesh/fmt/format_args.hpp"

namespace {

using namespace vesh::literals;

constexpr int CASES_PER_PERIOD = 2000;

// The library's text for `value` with the placeholder options drawn.
template <template <class> class Trait, class T>
std::string ours(const T& value, char32_t fill, vesh::fmt::rt::Alignment align, vesh::usize width) {
  return test_support::format_with<Trait>(value, [&](vesh::fmt::Formatter& f) {
    f.set_fill(fill);
    f.set_raw_align(align);
    if (width > 0) f.set_width(width);
  });
}

template <class Duration>
void compare_durations(const char* name) {
  SCOPED_TRACE(name);
  std::mt19937_64 rng(42);
  const char fills[] = {' ', '*', '0', '<'};
  const char aligns[] = {0, '<', '>', '^'};
  for (int i = 0; i < CASES_PER_PERIOD; ++i) {
    // Small counts, and counts of every size.
    auto count = static_cast<typename Duration::rep>(i % 2 == 0 ? static_cast<int>(rng() % 2001) - 1000
                                                                 : static_cast<vesh::i64>(rng()));
    const char fill = fills[rng() % 4];
    const char align = aligns[rng() % 4];
    const vesh::usize width = rng() % 3 == 0 ? 0 : rng() % 30;
    std::string placeholder = "{:";
    if (align != 0) placeholder += std::string(1, fill) + align;
    if (width > 0) placeholder += std::to_string(width);
    placeholder += "}";
    const vesh::fmt::rt::Alignment raw = align == '<'   ? vesh::fmt::rt::Alignment::Left
                                         : align == '>' ? vesh::fmt::rt::Alignment::Right
                                         : align == '^' ? vesh::fmt::rt::Alignment::Center
                                                        : vesh::fmt::rt::Alignment::Unknown;
    const Duration d(count);
    const std::string expected = fmt::format(fmt::runtime(placeholder), d);
    ASSERT_EQ(ours<vesh::fmt::Display>(d, align != 0 ? char32_t(fill) : U' ', raw, width), expected)
        << placeholder << " of " << count;
    ASSERT_EQ(ours<vesh::fmt::Debug>(d, align != 0 ? char32_t(fill) : U' ', raw, width), expected)
        << placeholder << " of " << count;
  }
}

}  // namespace

TEST(StdTypesDifferential, DurationsOfEveryNamedPeriod) {
  using namespace std::chrono;
  compare_durations<nanoseconds>("ns");
  compare_durations<microseconds>("us");
  compare_durations<milliseconds>("ms");
  compare_durations<seconds>("s");
  compare_durations<hours>("h");
  compare_durations<duration<int, std::deci>>("ds");
  compare_durations<duration<int, std::kilo>>("ks");
  compare_durations<duration<long, std::giga>>("Gs");
  compare_durations<duration<long, std::ratio<3, 7>>>("3/7");
  compare_durations<duration<short, std::ratio<90>>>("90");
}

TEST(StdTypesDifferential, RangesSetsMapsAndTuples) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 200; ++i) {
    std::vector<int> v(rng() % 6);
    for (int& x : v) x = static_cast<int>(rng() % 2000) - 1000;
    std::set<int> s(v.begin(), v.end());
    std::map<int, std::vector<int>> m;
    for (int x : v) m[x % 7] = v;
    std::vector<std::string> words;
    for (int x : v) words.push_back(std::to_string(x) + (x % 2 == 0 ? "\n" : "\""));
    const auto tuple = std::tuple(v.size(), v, true, 'c');
    const auto pair = std::pair(s, std::vector<bool>(v.size() % 3, true));
    struct Case {
      std::string got, want;
    };
    const Case cases[] = {
        {ours<vesh::fmt::Debug>(v, U' ', vesh::fmt::rt::Alignment::Unknown, 0), fmt::format("{}", v)},
        {ours<vesh::fmt::Debug>(s, U' ', vesh::fmt::rt::Alignment::Unknown, 0), fmt::format("{}", s)},
        {ours<vesh::fmt::Debug>(m, U' ', vesh::fmt::rt::Alignment::Unknown, 0), fmt::format("{}", m)},
        {ours<vesh::fmt::Debug>(words, U' ', vesh::fmt::rt::Alignment::Unknown, 0), fmt::format("{}", words)},
        {ours<vesh::fmt::Debug>(tuple, U' ', vesh::fmt::rt::Alignment::Unknown, 0), fmt::format("{}", tuple)},
        {ours<vesh::fmt::Debug>(pair, U' ', vesh::fmt::rt::Alignment::Unknown, 0), fmt::format("{}", pair)},
    };
    for (const Case& c : cases) ASSERT_EQ(c.got, c.want);
  }
}

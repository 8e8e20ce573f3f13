// Integers of every width and strings, formatted by the library and by {fmt}
// with the same randomly drawn options, must give the same text.
//
// Each case draws a placeholder in the syntax the two share (fill,
// alignment, sign, '#', '0', width, precision, type), builds the ArgSpec for
// the library's driver and the format string for {fmt}, both at run time.
// Where the two differ by design the case is mapped or not drawn:
// - radix forms print the bit pattern, so {fmt} gets the unsigned value;
// - {fmt} refuses a sign flag on unsigned types, so it gets the same non-negative
//   value in a wider signed type (skipped for 128-bit values above 2^127);
// - '0' with an explicit alignment: the library ignores the alignment,
//   {fmt} keeps it and pads with zeros; not drawn;
// - '#' with 'o' and 'X': prefixes "0o" and "0x" against "0" and "0X"; not drawn;
// - integers take no precision in {fmt}; strings take no sign, '#' or '0'.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <type_traits>

#include "test_sink.hpp"
#include "vesh/fmt/num.hpp"

namespace {

using vesh::u128;
using vesh::usize;
using Align = vesh::fmt::rt::Alignment;

constexpr int CASES_PER_TYPE = 50000;

struct Spec {
  char32_t fill = U' ';
  char align = 0;  // 0, '<', '>' or '^'
  char sign = 0;   // 0, '+' or '-'
  bool alternate = false;
  bool zero = false;
  usize width = 0;  // 0: none
  bool width_from_arg = false;
  bool has_precision = false;
  usize precision = 0;
  char type = 0;  // 0, 'b', 'o', 'x' or 'X'
};

std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// The {fmt} form of a placeholder.
std::string fmt_string(const Spec& s) {
  std::string out = "{:";
  if (s.align != 0) {
    out += utf8(s.fill);
    out += s.align;
  }
  if (s.sign != 0) out += s.sign;
  if (s.alternate) out += '#';
  if (s.zero) out += '0';
  if (s.width_from_arg)
    out += "{}";
  else if (s.width != 0)
    out += std::to_string(s.width);
  if (s.has_precision) out += "." + std::to_string(s.precision);
  if (s.type != 0) out += s.type;
  return out + "}";
}

vesh::fmt::ArgSpec arg_spec(const Spec& s) {
  vesh::u32 flags = 0;
  if (s.sign == '+') flags |= vesh::fmt::SIGN_PLUS;
  if (s.sign == '-') flags |= vesh::fmt::SIGN_MINUS;
  if (s.alternate) flags |= vesh::fmt::ALTERNATE;
  if (s.zero) flags |= vesh::fmt::SIGN_AWARE_ZERO_PAD;
  Align align = s.align == '<'   ? Align::Left
                : s.align == '>' ? Align::Right
                : s.align == '^' ? Align::Center
                                 : Align::Unknown;
  vesh::fmt::SpecCount width = s.width_from_arg ? vesh::fmt::SpecCount::param(1)
                               : s.width != 0   ? vesh::fmt::SpecCount::is(s.width)
                                                : vesh::fmt::SpecCount::implied();
  vesh::fmt::SpecCount precision =
      s.has_precision ? vesh::fmt::SpecCount::is(s.precision) : vesh::fmt::SpecCount::implied();
  return vesh::fmt::ArgSpec{0, s.align != 0 ? s.fill : U' ', align, flags, precision, width};
}

// Formats `value` by `Trait` through the driver with the placeholder `s`.
template <template <class> class Trait, class T>
std::string ours(const T& value, const Spec& s) {
  usize width = s.width;
  const vesh::str pieces[] = {""};
  const vesh::fmt::ArgSpec specs[] = {arg_spec(s)};
  const vesh::fmt::ArgumentV1 args[] = {vesh::fmt::argument<Trait>(value), vesh::fmt::ArgumentV1::from_usize(&width)};
  return test_support::run(vesh::fmt::Arguments(pieces, specs, args));
}

template <class T>
std::string theirs(const T& value, const Spec& s) {
  if (s.width_from_arg) return ::fmt::format(::fmt::runtime(fmt_string(s)), value, s.width);
  return ::fmt::format(::fmt::runtime(fmt_string(s)), value);
}

class Draw {
 public:
  explicit Draw(std::uint64_t seed) : rng_(seed) {}

  std::uint64_t bits() { return rng_(); }
  usize below(usize n) { return static_cast<usize>(rng_() % n); }
  bool chance(usize one_in) { return below(one_in) == 0; }

  // Options shared by numbers and strings.
  Spec layout() {
    static constexpr char32_t FILLS[] = {U' ', U'*', U'_', U'0', U'=', U'é', U'→', U'😀'};
    static constexpr char ALIGNS[] = {0, 0, '<', '>', '^'};
    Spec s;
    s.align = ALIGNS[below(sizeof ALIGNS)];
    if (s.align != 0) s.fill = FILLS[below(sizeof FILLS / sizeof FILLS[0])];
    if (!chance(4)) s.width = 1 + below(48);
    s.width_from_arg = s.width != 0 && chance(5);
    return s;
  }

  Spec integer() {
    static constexpr char SIGNS[] = {0, 0, '+', '-'};
    static constexpr char TYPES[] = {0, 0, 'b', 'o', 'x', 'X'};
    Spec s = layout();
    s.sign = SIGNS[below(sizeof SIGNS)];
    s.type = TYPES[below(sizeof TYPES)];
    s.alternate = chance(2) && s.type != 'o' && s.type != 'X';
    s.zero = s.align == 0 && s.width != 0 && chance(2);
    return s;
  }

  Spec string() {
    Spec s = layout();
    s.has_precision = chance(2);
    s.precision = below(12);
    return s;
  }

  // A value of T with a random count of significant bits, so that short and
  // long digit strings are drawn alike; now and then an extreme.
  template <class T>
  T integer_value() {
    using U = vesh::fmt::num::Unsigned<T>;
    constexpr unsigned BITS = sizeof(T) * 8;
    U all = static_cast<U>(~U{0});
    switch (below(16)) {
      case 0:
        return T(0);
      case 1:
        return static_cast<T>(all);  // the maximum, or -1
      case 2:
        return static_cast<T>(all >> 1);  // the signed maximum
      case 3:
        return static_cast<T>(~(all >> 1));  // the signed minimum, or 2^(bits-1)
      default:
        break;
    }
    U raw = static_cast<U>(bits());
    if constexpr (BITS == 128) raw = (static_cast<u128>(bits()) << 64) | static_cast<u128>(bits());
    unsigned keep = static_cast<unsigned>(below(BITS + 1));
    U v = keep == 0 ? U(0) : keep >= BITS ? raw : static_cast<U>(raw & static_cast<U>((U(1) << keep) - 1));
    T t = static_cast<T>(v);
    if constexpr (vesh::fmt::num::is_signed_integer<T>) {
      if (chance(2)) t = static_cast<T>(U(0) - static_cast<U>(t));
    }
    return t;
  }

 private:
  std::mt19937_64 rng_;
};

// {fmt} accepts a sign flag only on signed types: the same non-negative value in a
// wider signed type, when there is one.
template <class U>
bool as_signed_for_plus(U v, __int128& out) {
  if constexpr (sizeof(U) == 16) {
    if (v >> 127) return false;
  }
  out = static_cast<__int128>(v);
  return true;
}

struct Report {
  int mismatches = 0;
  int compared = 0;

  void compare(const std::string& spec, const std::string& value, const std::string& mine, const std::string& peer) {
    ++compared;
    if (mine == peer) return;
    if (++mismatches <= 20)
      ADD_FAILURE() << "spec " << spec << " value " << value << "\n  ours:  [" << mine << "]\n  {fmt}: [" << peer
                    << "]";
  }
};

template <class T>
std::string value_text(T v) {
  if constexpr (std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char>)
    return ::fmt::format("{}", static_cast<int>(v));
  else
    return ::fmt::format("{}", v);
}

template <class T>
void compare_one(T value, const Spec& s, Report& report) {
  using U = vesh::fmt::num::Unsigned<T>;
  std::string mine;
  switch (s.type) {
    case 'b':
      mine = ours<vesh::fmt::Binary>(value, s);
      break;
    case 'o':
      mine = ours<vesh::fmt::Octal>(value, s);
      break;
    case 'x':
      mine = ours<vesh::fmt::LowerHex>(value, s);
      break;
    case 'X':
      mine = ours<vesh::fmt::UpperHex>(value, s);
      break;
    default:
      mine = ours<vesh::fmt::Display>(value, s);
      break;
  }

  // What {fmt} must see to print the same text.
  bool radix = s.type != 0;
  bool nonnegative = radix || !vesh::fmt::num::is_signed_integer<T> || value >= 0;
  std::string peer;
  if (s.sign != 0 && nonnegative && (radix || !vesh::fmt::num::is_signed_integer<T>)) {
    __int128 wide;
    if (!as_signed_for_plus(static_cast<U>(value), wide)) return;
    if constexpr (sizeof(T) <= 4)
      peer = theirs(static_cast<std::int64_t>(wide), s);
    else
      peer = theirs(wide, s);
  } else if (radix) {
    if constexpr (sizeof(U) == 1)
      peer = theirs(static_cast<unsigned>(static_cast<U>(value)), s);
    else
      peer = theirs(static_cast<U>(value), s);
  } else {
    peer = theirs(value, s);
  }
  report.compare(fmt_string(s), value_text(value), mine, peer);
}

template <class T>
class IntegerAgainstFmt : public ::testing::Test {};

using IntegerTypes = ::testing::Types<signed char, unsigned char, short, unsigned short, int, unsigned, long,
                                      unsigned long, long long, unsigned long long, __int128, unsigned __int128>;
TYPED_TEST_SUITE(IntegerAgainstFmt, IntegerTypes);

TYPED_TEST(IntegerAgainstFmt, RandomValuesAndSpecs) {
  using T = TypeParam;
  Draw draw(0x5eed0000u + sizeof(T) * 2 + (vesh::fmt::num::is_signed_integer<T> ? 1 : 0));
  Report report;
  for (int i = 0; i < CASES_PER_TYPE; ++i) compare_one(draw.integer_value<T>(), draw.integer(), report);
  EXPECT_EQ(report.mismatches, 0) << "of " << report.compared << " cases";
  // The skipped cases must not eat the run.
  EXPECT_GT(report.compared, CASES_PER_TYPE * 3 / 4);
}

TEST(StringAgainstFmt, RandomTextAndSpecs) {
  // Only characters that {fmt} counts as one column, since it measures width
  // in columns and the library in characters.
  static const char* const TEXTS[] = {"", "a", "héllo", "жук", "abcdefghijklmnop", "→→x", "ÿ€", "12 34"};
  Draw draw(0x5eed5757u);
  Report report;
  for (int i = 0; i < CASES_PER_TYPE; ++i) {
    const char* text = TEXTS[draw.below(sizeof TEXTS / sizeof TEXTS[0])];
    Spec s = draw.string();
    vesh::str value(text);
    report.compare(fmt_string(s), text, ours<vesh::fmt::Display>(value, s), theirs(std::string(text), s));
  }
  EXPECT_EQ(report.mismatches, 0) << "of " << report.compared << " cases";
}

}  // namespace
